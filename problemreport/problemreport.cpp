/*
 * Turns a ProblemReport and the program's SystemValues into the two forms the support desk
 * receives: an INI data file with one Problem section, and a plain text message body. Both forms
 * carry the same fields. writeFile stores each memo as a single value, while body splits memos
 * into separate lines. SystemValues::of gathers the program's side from the operations module and
 * the folder helpers.
 */
#include "problemreport.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "platform/os/folders.h"

#include <QSettings>

namespace wg {

namespace {
const QString kSeparator = QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - - - ");

QString yesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }
} // namespace

SystemValues SystemValues::of(const TdmOps& ops)
{
    // dbVersion is the module's revision as decimal text, so revision 42 becomes "42".
    return {GetVersionText(), QString::number(ops.DBRevision), ops.DataPathDescription(), os::Folders::sessionFolder(),
            os::Folders::programFolder()};
}

bool ProblemReportText::writeFile(const ProblemReport& r, const SystemValues& system, const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    // Clearing first drops any keys left by an earlier report at the same path, so the file holds
    // only this report's values.
    file.clear();
    file.beginGroup(QStringLiteral("Problem"));
    // The two flags are written as words through yesNo, so a report with firewalls false gives
    // Firewalls=No.
    const std::pair<const char*, QString> values[] = {
        {"W_Version", r.wWindowsVersion}, {"W_Svc_Pack", r.wServicePack}, {"W_Disk", r.wDisk},
        {"W_RAM", r.wRam},                {"W_CPU", r.wCpu},              {"S_Version", r.sWindowsVersion},
        {"S_Svc_Pack", r.sServicePack},   {"S_Disk", r.sDisk},            {"S_RAM", r.sRam},
        {"S_CPU", r.sCpu},                {"W_Protocols", r.wProtocols},  {"Topology", r.topology},
        {"Network_Cards", r.networkCards}, {"Bridges_Routers", r.bridges}, {"Firewalls", yesNo(r.firewalls)},
        {"SAP_Filtered", yesNo(r.sapFiltered)}, {"S_Protocols", r.sProtocols}, {"Company", r.company},
        {"Contact", r.contact},           {"Phone", r.phone},             {"EMail", r.responseEmail},
        {"Date_Problem_Started", r.problemDate}, {"Frequency", r.frequency}, {"Description", r.description},
        {"W_Changes", r.wChanges},        {"S_Changes", r.sChanges},      {"Version", system.version},
        {"DB_Version", system.dbVersion}, {"Data_Path", system.dataPath}, {"Session_Path", system.sessionPath},
        {"Home_Dir", system.homeDir},
    };
    for (const auto& [key, value] : values)
        file.setValue(QString::fromLatin1(key), value);
    file.endGroup();
    // The sync flushes to disk before the status is read, so a file that cannot be written returns
    // false here instead of failing silently when the object is destroyed.
    file.sync();
    return file.status() == QSettings::NoError;
}

QString ProblemReportText::body(const ProblemReport& r, const SystemValues& system)
{
    // Contact lines carry no labels, so an empty company or phone still leaves an empty line in
    // its place.
    QStringList lines{QStringLiteral("CONTACT INFORMATION"), r.contact, r.company, r.phone, kSeparator,
                      QStringLiteral("PROBLEM DESCRIPTION"), QStringLiteral("Date Started: ") + r.problemDate,
                      QStringLiteral("Frequency: ") + r.frequency};
    // Each memo is split on newlines and appended line by line, so "Crash\nAt login" adds two
    // lines. An empty memo still adds one empty line, because splitting an empty string yields one
    // empty piece.
    lines << r.description.split(QLatin1Char('\n'));
    lines << kSeparator << QStringLiteral("SYSTEM PARAMETERS") << QStringLiteral("Version: ") + system.version
          << QStringLiteral("DB Version: ") + system.dbVersion << QStringLiteral("Data Path: ") + system.dataPath
          << QStringLiteral("Session Path: ") + system.sessionPath << QStringLiteral("Home Dir: ") + system.homeDir
          << kSeparator << QStringLiteral("WORKSTATION ENVIRONMENT")
          << QStringLiteral("Windows Version: ") + r.wWindowsVersion << QStringLiteral("Service Pack: ") + r.wServicePack
          << QStringLiteral("CPU: ") + r.wCpu << QStringLiteral("RAM: ") + r.wRam << QStringLiteral("Disk: ") + r.wDisk
          << QStringLiteral("Changes...");
    lines << r.wChanges.split(QLatin1Char('\n'));
    lines << kSeparator << QStringLiteral("NETWORK CONFIGURATION")
          << QStringLiteral("Windows Version: ") + r.sWindowsVersion << QStringLiteral("Service Pack: ") + r.sServicePack
          << QStringLiteral("CPU: ") + r.sCpu << QStringLiteral("RAM: ") + r.sRam << QStringLiteral("Disk: ") + r.sDisk
          << QStringLiteral("Server Protocols: ") + r.sProtocols << QStringLiteral("W/S Protocols: ") + r.wProtocols
          << QStringLiteral("Topology: ") + r.topology << QStringLiteral("Changes...");
    lines << r.sChanges.split(QLatin1Char('\n'));
    lines << QStringLiteral("Network Cards...");
    lines << r.networkCards.split(QLatin1Char('\n'));
    lines << QStringLiteral("Bridges/Routers...");
    lines << r.bridges.split(QLatin1Char('\n'));
    lines << QStringLiteral("Firewalls? ") + yesNo(r.firewalls) << QStringLiteral("SAP Filtered? ") + yesNo(r.sapFiltered);
    // Joining with newlines leaves no trailing newline after the final SAP Filtered line.
    return lines.join(QLatin1Char('\n'));
}

} // namespace wg
