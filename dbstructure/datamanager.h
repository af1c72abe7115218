#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

namespace wg::db {
class Connection;
}

namespace wg {

// The data manager's work on a whole data location, apart from its window. Every step is
// reported as a line of the log.
using LogLine = std::function<void(const QString&)>;

// The empty file DM.TXT in a data folder for as long as a command changes the data, so a
// folder left with it shows an interrupted command. A server location has no folder.
class OperationMarker {
public:
    explicit OperationMarker(const QString& location);
    ~OperationMarker();
    OperationMarker(const OperationMarker&) = delete;
    OperationMarker& operator=(const OperationMarker&) = delete;

    static QString fileName() { return QStringLiteral("DM.TXT"); }

private:
    QString m_path;
};

class DataManager {
    Q_DECLARE_TR_FUNCTIONS(DataManager)
public:
    // The refusal shown while other users are connected; empty when nobody is (or the
    // count could not be read, which lets the command go ahead).
    static QString usersOnlineRefusal(int others);

    // Connects to the location ("...Local" or "...Remote"); nullptr, with the [1000] line
    // logged, when it cannot be reached.
    static std::unique_ptr<db::Connection> connect(const QString& location, const LogLine& log);

    // Lists, structure and revision brought up to date from the program folder's list archive
    // and structure file. Returns the revision read, -1 when the check ended before it.
    static int checkFiles(const QString& location, const QString& programFolder, const LogLine& log);

    // Every table packed and reindexed in exclusive use, in the listed order.
    static void packFiles(const QString& location, const LogLine& log);
};

} // namespace wg
