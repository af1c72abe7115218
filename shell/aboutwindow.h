#pragma once

#include <QDialog>

namespace wg {

class TdmOps;

// The about window: version, folders, server and database revision. Modeless; a
// second call shows the same window.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    static void showFor(TdmOps& ops, QWidget* parent);

private:
    AboutWindow(TdmOps& ops, QWidget* parent);
};

} // namespace wg
