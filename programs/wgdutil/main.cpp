#include "platform/db/connection.h"

#include <QApplication>
#include <QMessageBox>

// The data manager. Its window arrives with its subsystem.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wgdutil"));
    QApplication::setApplicationVersion(QStringLiteral(WG_VERSION));
    wg::db::Connection::setApplicationName(QStringLiteral("wingledger-wgdutil"));
    QMessageBox::information(nullptr, QStringLiteral("wgdutil"),
                             QCoreApplication::translate("Main", "This program has no window in this build yet."));
    return 0;
}
