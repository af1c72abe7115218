// Another program on a data folder for the cross-process lock tests: takes a lock,
// says so on its output and holds it until it is killed.
//
//   lockholder <folder> record      edits the first FLIGHT record (shared use and a record lock)
//   lockholder <folder> exclusive   opens FLIGHT in exclusive use

#include "platform/db/table.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[2]);
    try {
        const auto connection = wg::db::Connection::openLocalFolder(QString::fromLocal8Bit(argv[1]));
        wg::db::Table flights(connection.get(), QStringLiteral("FLIGHT"));
        flights.setExclusive(mode == QLatin1String("exclusive"));
        flights.open();
        if (mode == QLatin1String("record"))
            flights.edit();
        std::printf("holding\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
