#include "helpviewer.h"

#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace wg::ui {

QString HelpViewer::pageFor(int context)
{
    const QDir help(QDir(os::Folders::programFolder()).filePath(QStringLiteral("help")));
    const QString page = help.filePath(QStringLiteral("%1.html").arg(context));
    return QFileInfo::exists(page) ? page : help.filePath(QStringLiteral("contents.html"));
}

void HelpViewer::show(int context, QWidget* parent)
{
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
        browser->setOpenExternalLinks(true);
        (new QVBoxLayout(window))->addWidget(browser);
        window->resize(640, 520);
    }
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("brwHelp"));
    const QString page = pageFor(context);
    if (QFileInfo::exists(page))
        browser->setSource(QUrl::fromLocalFile(page));
    else
        browser->setHtml(QCoreApplication::translate("wg::ui::HelpViewer",
                                                     "<h2>Wingledger Help</h2><p>The help pages are not installed.</p>"));
    window->show();
    window->raise();
}

} // namespace wg::ui
