#pragma once

#include <QStringList>

namespace wg::db {
class Connection;
}

namespace wg {

// A table's fields and tags described in the structure file's own terms, and the
// structure changes made from those texts.

// "name,TYPE,length,decimals;" (with "FIELD " in front when asked).
QString FieldDescription(db::Connection& connection, const QString& table, const QString& field, bool withKeyword);
// "tag,expression,condition,[options]" (with "INDEX " in front when asked).
QString IndexDescription(db::Connection& connection, const QString& table, const QString& tag, bool withKeyword);

// The table's fields, described and joined, equal the text exactly (case included).
bool FieldsMatch(db::Connection& connection, const QString& table, const QString& fieldText);
// As many tags as texts, each tag's description found among them (case ignored).
bool IndexTagsMatch(db::Connection& connection, const QString& table, const QStringList& indexTexts);
// Creates every tag of the texts, replacing tags of the same names.
void CreateIndexTags(db::Connection& connection, const QString& table, const QStringList& indexTexts);

// Saves the table as NAME.wgt in the folder, replacing an older copy; a table that does
// not exist leaves nothing to copy. Fails with "Error copying NAME.wgt".
void CopyTableFiles(db::Connection& connection, const QString& table, const QString& targetFolder);
// Removes the table; fails with "Error deleting NAME.ADT".
void DeleteTableFiles(db::Connection& connection, const QString& table);

// The tables of a registered alias or of a location, upper case, ".ADT" kept when asked.
void ListTableFiles(const QString& aliasOrLocation, QStringList& list, bool keepExtensions);
// Users connected to the alias's location; -1 when the alias is not registered or the
// location cannot be reached.
int GetConnectedUserCount(const QString& alias);

// Where the copies of a location's tables go before a change: the data folder's
// Backup/, or for a server database a folder of its own under the configuration folder.
QString BackupFolder(const QString& location);

} // namespace wg
