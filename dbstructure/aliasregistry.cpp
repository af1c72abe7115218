/*
 * Maps data aliases to a folder and table format. They are stored in the Databases section of the
 * shared alias file as "location;letter". Overrides for this run win over the file until
 * SetAliasPath registers the alias. Override keys are upper-cased, so lookups ignore case.
 */
#include "aliasregistry.h"

#include "datacore/paths.h"
#include "platform/os/folders.h"
#include "platform/os/profile.h"

#include <QDir>
#include <QHash>

namespace wg {

namespace {
const QString kSection = QStringLiteral("Databases");
// Passed to readString as the default, so an absent alias is told apart from an empty value.
const QString kMissing = QStringLiteral("~");

QHash<QString, QString>& runOverrides()
{
    static QHash<QString, QString> overrides;
    return overrides;
}
} // namespace

void OverrideAliasPath(const QString& alias, const QString& location)
{
    runOverrides().insert(alias.toUpper(), AddPathDelimiter(location));
}

TableType tableTypeFromLetter(const QString& letter)
{
    const QString upper = letter.trimmed().toUpper();
    if (upper == QLatin1String("A"))
        return TableType::ADT;
    if (upper == QLatin1String("C"))
        return TableType::CDX;
    // Any other letter, including an empty one, reads as NTX.
    return TableType::NTX;
}

QString tableTypeLetter(TableType type)
{
    switch (type) {
    case TableType::ADT:
        return QStringLiteral("A");
    case TableType::CDX:
        return QStringLiteral("C");
    case TableType::NTX:
        break;
    }
    return QStringLiteral("N");
}

QString AliasFile() { return QDir(os::Folders::configFolder()).filePath(QStringLiteral("ads.ini")); }

bool GetAliasPath(const QString& alias, QString& location, TableType& type)
{
    if (const auto it = runOverrides().constFind(alias.toUpper()); it != runOverrides().cend()) {
        location = *it;
        // An override always reports ADT, whatever the file records for the alias.
        type = TableType::ADT;
        return true;
    }
    const QString value = os::profile::readString(AliasFile(), kSection, alias, kMissing);
    if (value == kMissing)
        return false;
    // A server address holds ":" and "/" but never ";": the last ";" parts off the letter.
    const qsizetype semicolon = value.lastIndexOf(QLatin1Char(';'));
    if (semicolon >= 0) {
        // "C:\Data;A" splits at index 7 into the location C:\Data, passed through
        // AddPathDelimiter, and type ADT.
        location = AddPathDelimiter(value.left(semicolon));
        type = tableTypeFromLetter(value.mid(semicolon + 1));
    }
    return true;
}

bool GetAliasPath(const QString& alias, QString& location)
{
    TableType ignored = TableType::ADT;
    return GetAliasPath(alias, location, ignored);
}

bool SetAliasPath(const QString& alias, const QString& location, TableType type)
{
    runOverrides().remove(alias.toUpper()); // a location chosen now wins over the command line
    QDir().mkpath(os::Folders::configFolder());
    return os::profile::writeString(AliasFile(), kSection, alias, location + QLatin1Char(';') + tableTypeLetter(type));
}

} // namespace wg
