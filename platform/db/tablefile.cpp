#include "tablefile.h"

#include "connection.h"
#include "dberror.h"
#include "dialect.h"
#include "schema.h"
#include "session.h"

#include <QFile>
#include <QScopeGuard>

#include <unistd.h>
#include <QFileInfo>

namespace wg::db::tablefile {

QString fileName(const QString& table) { return normalizeTableName(table) + QStringLiteral(".wgt"); }

namespace {

// SQLite to SQLite: the engine copies the rows of the file's table itself, storage form and
// all, and the tags are made after the rows are in (one sort instead of an update per row).
void copyAttached(const QString& path, const QString& inFile, Connection& target, const QString& name,
                  const QList<FieldDef>& fields, const QList<IndexDef>& indexes)
{
    QStringList columns;
    for (const FieldDef& f : fields)
        columns << Dialect::column(f.name);
    target.run(QStringLiteral("ATTACH DATABASE ? AS wgtfile"), {path});
    const auto detach = qScopeGuard([&target] {
        target.finishStatements();
        try {
            target.run(QStringLiteral("DETACH DATABASE wgtfile"));
        } catch (const DbError&) {
        }
    });
    Transaction transaction(target);
    schema::createTable(target, name, fields);
    target.run(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM wgtfile.%3")
                   .arg(Dialect::quoteIdent(name), columns.join(QStringLiteral(", ")), Dialect::quoteIdent(inFile)));
    target.finishStatements();
    for (const IndexDef& index : indexes)
        schema::createIndex(target, name, index);
    transaction.commit();
}

} // namespace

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
        // Nobody reads the partial file: it is written without a journal and made durable
        // once, before it takes its name.
        const auto file = Connection::openTableFile(partial);
        file->run(QStringLiteral("PRAGMA journal_mode=OFF"));
        file->run(QStringLiteral("PRAGMA synchronous=OFF"));
        // A SQLite file read outside a transaction is read by the engine itself; otherwise the
        // rows come through the source connection (and its transaction's view).
        const QString sourceFile = source.backend() == Backend::SQLite && !source.inTransaction()
                && source.kind() != Connection::Kind::Memory
            ? source.database().databaseName()
            : QString();
        if (sourceFile.isEmpty()) {
            schema::createTable(*file, name, fields);
            for (const IndexDef& index : indexes)
                schema::createIndex(*file, name, index);
            schema::copyRecords(source, name, *file, name);
        } else {
            copyAttached(sourceFile, name, *file, name, fields, indexes);
        }
        file->finishStatements();
        file->run(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    QFile written(partial);
    if (!written.open(QIODevice::ReadOnly) || ::fsync(written.handle()) != 0)
        throw DbError(ErrorCode::General, QStringLiteral("Cannot write table file %1").arg(path));
    written.close();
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
    const QList<FieldDef> fields = schema::tableFields(*file, inFile);
    const QList<IndexDef> indexes = schema::tableIndexes(*file, inFile);
    // An attached file cannot join a transaction already open.
    if (target.backend() == Backend::SQLite && !target.inTransaction()) {
        copyAttached(path, inFile, target, name, fields, indexes);
        return name;
    }
    Transaction transaction(target);
    schema::createTable(target, name, fields);
    schema::copyRecords(*file, inFile, target, name);
    for (const IndexDef& index : indexes)
        schema::createIndex(target, name, index);
    transaction.commit();
    return name;
}

} // namespace wg::db::tablefile
