/*
 * Keeps a single help window for the whole program, built on first use and reused after that.
 * Pages are read from the help folder under the program folder. pageFor() maps a context number to
 * its page, falling back to the contents page. show() loads the page into the window. showSearch()
 * renders SearchHelp results as links to local files in the same browser.
 */
#include "helpviewer.h"

#include "helpsearch.h"
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace wg::ui {

QString HelpViewer::pageFor(int context)
{
    const QDir help(QDir(os::Folders::programFolder()).filePath(QStringLiteral("help")));
    const QString page = help.filePath(QStringLiteral("%1.html").arg(context));
    // Example: context 12 gives help/12.html when that file exists, else help/contents.html. The
    // fallback may not exist either; show() checks for that.
    return QFileInfo::exists(page) ? page : help.filePath(QStringLiteral("contents.html"));
}

void HelpViewer::showSearch(QTextBrowser& browser, const QString& words)
{
    const QDir help(QDir(os::Folders::programFolder()).filePath(QStringLiteral("help")));
    const QList<HelpHit> hits = SearchHelp(help.path(), words);
    QString html = QStringLiteral("<h2>%1</h2>").arg(
        QCoreApplication::translate("wg::ui::HelpViewer", "Pages about \"%1\"").arg(words.toHtmlEscaped()));
    if (hits.isEmpty())
        html += QStringLiteral("<p>%1</p>").arg(QCoreApplication::translate("wg::ui::HelpViewer", "No page holds every word."));
    html += QStringLiteral("<ul>");
    for (const HelpHit& hit : hits)
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                    .arg(QUrl::fromLocalFile(help.filePath(hit.file)).toString(), hit.title.toHtmlEscaped());
    html += QStringLiteral("</ul>");
    browser.setHtml(html);
}

void HelpViewer::show(int context, QWidget* parent)
{
    // Becomes null when the dialog is deleted, including when the user closes it
    // (WA_DeleteOnClose), so the next show() rebuilds it.
    static QPointer<QDialog> window;
    // The page opens over the window that asks: under a modal box it must be the box's
    // own, or it would take no input.
    if (window && window->parentWidget() != parent)
        delete window.data();
    if (!window) {
        window = new QDialog(parent, Qt::Window);
        window->setObjectName(QStringLiteral("frmHelp"));
        window->setWindowTitle(QCoreApplication::translate("wg::ui::HelpViewer", "Wingledger Help"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("brwHelp"));
        // External links open in the system browser; local page links stay in this browser.
        browser->setOpenExternalLinks(true);
        auto* bar = new QHBoxLayout;
        auto* contents = new QPushButton(QCoreApplication::translate("wg::ui::HelpViewer", "Contents"), window);
        contents->setObjectName(QStringLiteral("btnContents"));
        QObject::connect(contents, &QPushButton::clicked, browser, [browser] {
            browser->setSource(QUrl::fromLocalFile(pageFor(0)));
        });
        auto* search = new QLineEdit(window);
        search->setObjectName(QStringLiteral("edtSearch"));
        search->setPlaceholderText(QCoreApplication::translate("wg::ui::HelpViewer", "Search the help"));
        search->setClearButtonEnabled(true);
        QObject::connect(search, &QLineEdit::returnPressed, browser, [browser, search] {
            showSearch(*browser, search->text());
        });
        bar->addWidget(contents);
        bar->addWidget(search, 1);
        auto* layout = new QVBoxLayout(window);
        layout->addLayout(bar);
        layout->addWidget(browser);
        window->resize(680, 560);
    }
    // Found by the object name set when the window was built.
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("brwHelp"));
    const QString page = pageFor(context);
    // When even the contents page is missing, a note is shown in place of a page.
    if (QFileInfo::exists(page))
        browser->setSource(QUrl::fromLocalFile(page));
    else
        browser->setHtml(QCoreApplication::translate("wg::ui::HelpViewer",
                                                     "<h2>Wingledger Help</h2><p>The help pages are not installed.</p>"));
    window->show();
    // raise() brings an already open window to the front.
    window->raise();
}

} // namespace wg::ui
