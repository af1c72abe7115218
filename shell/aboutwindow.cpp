/*
 * Builds the modeless about dialog and keeps a single instance of it. showFor creates the window
 * only when none is alive, then shows it, raises it and activates it. The constructor reads the
 * version, the session, data and program folders, the server and the database revision from TdmOps
 * once, when the window is built. A window that stays open therefore keeps the values it was built
 * with.
 */
#include "aboutwindow.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "platform/os/folders.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace wg {

void AboutWindow::showFor(TdmOps& ops, QWidget* parent)
{
    // The QPointer becomes null once the window deletes itself on close (WA_DeleteOnClose), so the
    // next call builds a fresh window with current values. While the window lives, later calls
    // ignore their ops and parent and only bring it forward.
    static QPointer<AboutWindow> window;
    if (!window)
        window = new AboutWindow(ops, parent);
    window->show();
    window->raise();
    window->activateWindow();
}

AboutWindow::AboutWindow(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About Wingledger"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Wingledger"), this);
    QFont font = title->font();
    font.setPointSize(font.pointSize() * 2);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(tr("Operational records for FAR Part 135 charter operators"), this));
    auto* form = new QFormLayout;
    form->addRow(tr("Version:"), new QLabel(GetVersionText(), this));
    // The folder paths get a trailing delimiter and, like the data path, are shown in lower case.
    form->addRow(tr("Session Dir:"), new QLabel(AddPathDelimiter(os::Folders::sessionFolder()).toLower(), this));
    form->addRow(tr("Data Path:"), new QLabel(ops.DataPath.toLower(), this));
    form->addRow(tr("Program Dir:"), new QLabel(AddPathDelimiter(os::Folders::programFolder()).toLower(), this));
    // With no connection the server label is empty, local data reads "(local)", and otherwise it
    // shows the host name of the adcOps database.
    const QString server = !ops.isConnected() ? QString()
        : ops.IsLocalData()                   ? tr("(local)")
                                              : ops.adcOps()->database().hostName();
    form->addRow(tr("Server Name:"), new QLabel(server, this));
    form->addRow(tr("Database Ver:"), new QLabel(QString::number(ops.DBRevision), this));
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::close);
    layout->addWidget(buttons);
}

} // namespace wg
