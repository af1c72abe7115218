#pragma once

#include <QCoreApplication>
#include <QString>

namespace wg {

class TdmOps;

// What a user tells about a fault: contact, description, and the workstation and network
// it happened on.
struct ProblemReport {
    QString company, contact, phone, responseEmail;
    QString problemDate, frequency, description;
    QString wWindowsVersion, wServicePack, wDisk, wRam, wCpu, wChanges;
    QString sWindowsVersion, sServicePack, sDisk, sRam, sCpu, sChanges;
    QString sProtocols, wProtocols, topology, networkCards, bridges;
    bool firewalls = false;
    bool sapFiltered = false;
};

// The program's side of a report: version, database revision and folders.
struct SystemValues {
    QString version;
    QString dbVersion;
    QString dataPath; // with where the data is
    QString sessionPath;
    QString homeDir;

    static SystemValues of(const TdmOps& ops);
};

// The report as the support desk receives it: the data file sent along and the message text.
class ProblemReportText {
    Q_DECLARE_TR_FUNCTIONS(ProblemReportText)
public:
    static QString subject() { return QStringLiteral("Wingledger Problem Report"); }
    static QString fileName() { return QStringLiteral("probrep.ini"); }

    // Writes the file (section Problem); false when it cannot be written.
    static bool writeFile(const ProblemReport& report, const SystemValues& system, const QString& path);
    static QString body(const ProblemReport& report, const SystemValues& system);
};

} // namespace wg
