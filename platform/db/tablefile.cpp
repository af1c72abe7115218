#include "tablefile.h"

#include "connection.h"
#include "dberror.h"
#include "schema.h"
#include "session.h"

#include <QFile>
#include <QFileInfo>

namespace wg::db::tablefile {

QString fileName(const QString& table) { return normalizeTableName(table) + QStringLiteral(".wgt"); }

void exportTable(Connection& source, const QString& table, const QString& path)
{
    const QString name = normalizeTableName(table);
    const QList<FieldDef> fields = schema::tableFields(source, name);
    const QList<IndexDef> indexes = schema::tableIndexes(source, name);
    // Written aside and moved into place, so a failed export never leaves half a file.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(partial + QLatin1String(suffix));
    {
        const auto file = Connection::openTableFile(partial);
        schema::createTable(*file, name, fields);
        for (const IndexDef& index : indexes)
            schema::createIndex(*file, name, index);
        schema::copyRecords(source, name, *file, name);
        file->run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        file->run(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path))
        throw DbError(ErrorCode::General, QStringLiteral("Cannot write table file %1").arg(path));
}

QString tableIn(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw DbError(ErrorCode::NoSuchTable, QStringLiteral("Table file %1 not found").arg(path));
    const auto file = Connection::openTableFile(path);
    const QStringList names = schema::tableNames(*file);
    if (names.size() != 1)
        throw DbError(ErrorCode::General, QStringLiteral("%1 is not a table file").arg(path));
    return names.front();
}

QString importTable(const QString& path, Connection& target, const QString& asTable)
{
    const QString inFile = tableIn(path);
    const QString name = asTable.isEmpty() ? inFile : normalizeTableName(asTable);
    const auto file = Connection::openTableFile(path);
    if (schema::tableExists(target, name))
        throw DbError(ErrorCode::TableInUse, QStringLiteral("Table %1 already exists").arg(name));
    Transaction transaction(target);
    schema::createTable(target, name, schema::tableFields(*file, inFile));
    for (const IndexDef& index : schema::tableIndexes(*file, inFile))
        schema::createIndex(target, name, index);
    schema::copyRecords(*file, inFile, target, name);
    transaction.commit();
    return name;
}

} // namespace wg::db::tablefile
