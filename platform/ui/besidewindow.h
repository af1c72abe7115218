#pragma once

class QWidget;

namespace wg::ui {

// Shows a window as an ordinary top-level window beside the others, deleted once closed;
// one shown already is brought to the front.
void ShowBeside(QWidget* window);

} // namespace wg::ui
