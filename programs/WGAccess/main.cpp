#include "platform/db/connection.h"

#include <QApplication>
#include <QMessageBox>

// The access administrator. Its window arrives with its subsystem.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("WGAccess"));
    QApplication::setApplicationVersion(QStringLiteral(WG_VERSION));
    wg::db::Connection::setApplicationName(QStringLiteral("wingledger-WGAccess"));
    QMessageBox::information(nullptr, QStringLiteral("WGAccess"),
                             QStringLiteral("This program has no window in this build yet."));
    return 0;
}
