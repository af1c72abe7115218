#pragma once

#include <QString>

class QTextBrowser;
class QWidget;

namespace wg::ui {

// Opens the help page of a help context: help/<context>.html in the program folder,
// the contents page when that page does not exist.
class HelpViewer {
public:
    static QString pageFor(int context);
    static void show(int context, QWidget* parent = nullptr);
    // The pages holding every word, as links, in the browser.
    static void showSearch(QTextBrowser& browser, const QString& words);
};

} // namespace wg::ui
