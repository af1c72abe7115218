/*
 * Describes a table's fields and index tags as text and compares those texts with the stored table
 * to decide whether it matches. It also creates tags from such texts, copies a table to a backup
 * file or drops it, lists the tables at a location, and picks the backup folder for a location.
 * Each structure function works through the db::schema calls on the given connection. Copy and
 * delete errors are rethrown with the table's file name in the message.
 */
#include "tablestructure.h"

#include "aliasregistry.h"
#include "datacore/paths.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/tablefile.h"
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <stdexcept>

namespace wg {

QString FieldDescription(db::Connection& connection, const QString& table, const QString& field, bool withKeyword)
{
    // The field name is matched ignoring case; when no field of the table has that name, the
    // result is an empty string.
    for (const db::FieldDef& def : db::schema::tableFields(connection, table))
        if (def.name.compare(field, Qt::CaseInsensitive) == 0)
            return def.description(withKeyword);
    return {};
}

QString IndexDescription(db::Connection& connection, const QString& table, const QString& tag, bool withKeyword)
{
    // A tag that the table lacks gives an empty string, so callers can treat an empty result as
    // "no such tag".
    const std::optional<db::IndexDef> index = db::schema::findIndex(connection, table, tag);
    return index ? index->description(withKeyword) : QString();
}

bool FieldsMatch(db::Connection& connection, const QString& table, const QString& fieldText)
{
    // The whole joined description must equal the text, so a change of field order, length or case
    // counts as a mismatch.
    return db::describeFieldList(db::schema::tableFields(connection, table)) == fieldText;
}

bool IndexTagsMatch(db::Connection& connection, const QString& table, const QStringList& indexTexts)
{
    const QList<db::IndexDef> indexes = db::schema::tableIndexes(connection, table);
    // The counts are compared first, so an extra stored tag fails the match even if every stored
    // tag's text appears among the texts.
    if (indexes.size() != indexTexts.size())
        return false;
    for (const db::IndexDef& index : indexes)
        if (!indexTexts.contains(index.description(), Qt::CaseInsensitive))
            return false;
    return true;
}

void CreateIndexTags(db::Connection& connection, const QString& table, const QStringList& indexTexts)
{
    // Tags are created in the order of the texts; a text that does not parse stops the loop, and
    // the tags already created stay.
    for (const QString& text : indexTexts)
        db::schema::createIndex(connection, table, db::parseIndexDef(text));
}

void CopyTableFiles(db::Connection& connection, const QString& table, const QString& targetFolder)
{
    // A missing table returns quietly without creating the folder, so a later restore finds no
    // file for it.
    if (!db::schema::tableExists(connection, table))
        return;
    const QString file = db::tablefile::fileName(table);
    try {
        // The target folder is created first, because the export writes straight to a path inside
        // it.
        QDir().mkpath(targetFolder);
        db::tablefile::exportTable(connection, table, QDir(targetFolder).filePath(file));
    } catch (const std::exception& e) {
        // The underlying message is kept in parentheses after the file name, so the user sees both
        // the table and the cause.
        throw std::runtime_error(QCoreApplication::translate("TableStructure", "Error copying %1 (%2)")
                                     .arg(file, QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

void DeleteTableFiles(db::Connection& connection, const QString& table)
{
    try {
        db::schema::dropTable(connection, table);
    } catch (const std::exception& e) {
        // The name in the message is normalized and given the .ADT suffix, matching how
        // ListTableFiles shows tables when extensions are kept.
        throw std::runtime_error(QCoreApplication::translate("TableStructure", "Error deleting %1.ADT (%2)")
                                     .arg(db::normalizeTableName(table), QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

void ListTableFiles(const QString& aliasOrLocation, QStringList& list, bool keepExtensions)
{
    // The list is cleared first, so it holds only this location's tables even when the open below
    // throws.
    list.clear();
    QString location = aliasOrLocation;
    // The location starts as the given text, so when the alias lookup does not replace it, the
    // text itself is opened as a location.
    GetAliasPath(aliasOrLocation, location);
    const auto connection = db::Connection::open(location);
    for (const QString& name : db::schema::tableNames(*connection))
        list << (keepExtensions ? name + QStringLiteral(".ADT") : name);
}

int GetConnectedUserCount(const QString& alias)
{
    QString location;
    // An alias that is not registered gives -1 without any connection attempt.
    if (!GetAliasPath(alias, location))
        return -1;
    return db::Connection::connectedUserCount(location);
}

QString BackupFolder(const QString& location)
{
    // For a local folder the backups go beside the data. For a server URL the folder name is host,
    // port and database joined by dashes: host "srv" with path "/ledger" and no port gives
    // "srv-5432-ledger", because 5432 is used when the URL names no port.
    if (IsLocalPath(location))
        return AddPathDelimiter(location) + QStringLiteral("Backup/");
    const QUrl url(location);
    const QString name = QStringLiteral("%1-%2-%3").arg(url.host()).arg(url.port(5432)).arg(url.path().mid(1));
    return QDir(os::Folders::configFolder()).filePath(QStringLiteral("Backup/%1/").arg(name));
}

} // namespace wg
