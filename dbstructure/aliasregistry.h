#pragma once

#include <QString>

namespace wg {

// The alias of the data the three programs share.
inline const QString kDataAlias = QStringLiteral("WINGLDGR");

// Table formats of the alias registry, kept for the registry's letters.
enum class TableType { CDX = 0, NTX = 1, ADT = 2 };

TableType tableTypeFromLetter(const QString& letter);
QString tableTypeLetter(TableType type);

// The alias file shared by the three programs, ads.ini in the configuration folder.
QString AliasFile();

// The data location registered for an alias (section Databases, value
// "location;letter"). False when the alias is not registered. Without ";" in the value
// the out values are left as they were.
bool GetAliasPath(const QString& alias, QString& location, TableType& type);
bool GetAliasPath(const QString& alias, QString& location);
// The location of an alias for this run only (the --data option), whatever the file says,
// until a location is registered for it.
void OverrideAliasPath(const QString& alias, const QString& location);
// False when the alias file cannot be written.
bool SetAliasPath(const QString& alias, const QString& location, TableType type);

} // namespace wg
