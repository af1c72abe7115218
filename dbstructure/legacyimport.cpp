/*
 * Copies Paradox tables from a folder into a data location. importFolder opens the connection and
 * hands each table name to importTable. importTable reads the source table, maps its fields
 * through fieldDefinitions and typeOf, and recreates and fills the destination inside one
 * transaction. Only after the commit does it add the indexes built by indexDefinition and checked
 * by validExpression. Every problem is reported through the log callback; a table-level failure
 * returns false, and the folder run goes on with the next table.
 */
#include "legacyimport.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/dialect.h"
#include "platform/db/rowinserter.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"

#include <QDir>

namespace wg {

namespace {

using db::FieldType;
using paradox::FieldKind;

// Maps each Paradox field kind to the destination type: Float, Currency and Bcd all become Double,
// and Blob and Graphic both become Binary. Unknown, or any value the switch does not list, falls
// out to the throw, which importTable logs as a failed table.
FieldType typeOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::String: return FieldType::Character;
    case FieldKind::SmallInt: return FieldType::ShortInt;
    case FieldKind::Integer: return FieldType::Integer;
    case FieldKind::Boolean: return FieldType::Logical;
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Bcd: return FieldType::Double;
    case FieldKind::Date: return FieldType::Date;
    case FieldKind::Time: return FieldType::Time;
    case FieldKind::Timestamp: return FieldType::Timestamp;
    case FieldKind::Bytes: return FieldType::Raw;
    case FieldKind::Blob:
    case FieldKind::Graphic: return FieldType::Binary;
    case FieldKind::Memo: return FieldType::Memo;
    case FieldKind::AutoInc: return FieldType::AutoInc;
    case FieldKind::Unknown: break;
    }
    throw db::RuleError(LegacyImport::tr("Unknown Data Type Encountered"));
}

// The key fields of a tag, without UPPER().
QStringList keyFields(const QString& expression)
{
    QStringList names;
    for (QString segment : db::keySegments(expression)) {
        segment = segment.trimmed();
        // Strips one surrounding UPPER( ... ), matched in any case. "UPPER(Name)" has size 11, so
        // mid(6, 4) yields "Name". A segment without both the prefix and a closing parenthesis
        // passes through only trimmed.
        if (segment.startsWith(QLatin1String("UPPER("), Qt::CaseInsensitive) && segment.endsWith(QLatin1Char(')')))
            segment = segment.mid(6, segment.size() - 7).trimmed();
        names << segment;
    }
    return names;
}

// True only when the expression yields at least one key field and each one names a field of the
// new table, ignoring case; an empty expression therefore fails.
bool validExpression(const QString& expression, const QList<db::FieldDef>& fields)
{
    const QStringList names = keyFields(expression);
    return !names.isEmpty() && std::all_of(names.cbegin(), names.cend(), [&fields](const QString& name) {
        return std::any_of(fields.cbegin(), fields.cend(),
                           [&name](const db::FieldDef& f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
    });
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

} // namespace

QList<db::FieldDef> LegacyImport::fieldDefinitions(const QList<paradox::Field>& fields)
{
    QList<db::FieldDef> definitions;
    for (const paradox::Field& f : fields) {
        // Decimals are carried over only for Bcd fields; every other kind gets 0. An unmapped kind
        // throws from typeOf and stops the whole list.
        db::FieldDef def{f.name, typeOf(f.kind), f.size, f.kind == FieldKind::Bcd ? f.decimals : 0};
        definitions << def.normalized();
    }
    return definitions;
}

db::IndexDef LegacyImport::indexDefinition(const paradox::Index& index, const QList<db::FieldDef>& fields)
{
    db::IndexDef def;
    // An unnamed Paradox index is the primary one, so it gets the tag "PRIMARY". Every tag is
    // compound, with Unique and Descending added from the source flags.
    def.tag = index.name.isEmpty() ? QStringLiteral("PRIMARY") : index.name;
    def.options = db::IndexOption::Compound;
    if (index.unique)
        def.options |= db::IndexOption::Unique;
    if (index.descending)
        def.options |= db::IndexOption::Descending;
    // A stored expression is used as it stands, skipping the field-based key below; importTable
    // still checks it with validExpression.
    if (!index.expression.isEmpty()) {
        def.expression = index.expression;
        return def;
    }
    QStringList key;
    for (const QString& name : index.fields) {
        const auto field = std::find_if(fields.cbegin(), fields.cend(), [&name](const db::FieldDef& f) {
            return f.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // Only text types other than Memo are wrapped in UPPER for a case-insensitive index. A
        // name not found among the fields stays bare, and validExpression then rejects the whole
        // tag. Example: fields Name (Character) and Id (Integer) in a case-insensitive index give
        // "UPPER(Name);Id".
        const bool character = field != fields.cend() && db::isTextType(field->type) && field->type != FieldType::Memo;
        key << (index.caseInsensitive && character ? QStringLiteral("UPPER(%1)").arg(name) : name);
    }
    def.expression = key.join(QLatin1Char(';'));
    return def;
}

bool LegacyImport::importTable(db::Connection& connection, const QString& sourceFolder, const QString& table,
                               const LogLine& log)
{
    log(tr("Importing %1 ...").arg(table));
    std::unique_ptr<paradox::Table> source;
    try {
        // The source is the file NAME.DB in the source folder; if it fails to open, this table
        // ends before anything is created.
        source = std::make_unique<paradox::Table>(QDir(sourceFolder).filePath(table + QStringLiteral(".DB")));
    } catch (const std::exception& e) {
        log(tr("...Error opening source table"));
        log(errorText(e));
        return false;
    }
    QList<db::FieldDef> fields;
    try {
        fields = fieldDefinitions(source->fields());
    } catch (const db::RuleError& e) {
        log(errorText(e));
        return false;
    }

    // The table and its rows arrive together or not at all; an older table of the name is
    // replaced only by a whole new one.
    try {
        // The drop, the create and every insert happen before commit; an early return or a throw
        // leaves the transaction uncommitted.
        db::Transaction transaction(connection);
        log(tr("...creating destinatination table"));
        try {
            // An existing table of the same name is dropped first, so createTable starts from the
            // new field list.
            if (db::schema::tableExists(connection, table))
                db::schema::dropTable(connection, table);
            db::schema::createTable(connection, table, fields);
        } catch (const std::exception& e) {
            log(tr("Error creating table: %1.ADT").arg(db::normalizeTableName(table)));
            log(errorText(e));
            return false;
        }
        log(tr("...importing data"));
        db::RowInserter inserter(connection, table, fields);
        for (int recordNumber = 0, count = source->recordCount(); recordNumber < count; ++recordNumber) {
            QVariantList values = source->record(recordNumber);
            for (qsizetype i = 0; i < fields.size(); ++i) {
                try {
                    // Each value is normalized for its field's type. One that fails is logged with
                    // its 1-based record number and replaced by a null value, so the record is
                    // still inserted with that field empty.
                    db::Dialect::normalize(fields[i], values[i]);
                } catch (const std::exception& e) {
                    log(tr("Table: %1 record number: %2 Error importing data from field: %3")
                            .arg(table)
                            .arg(recordNumber + 1)
                            .arg(fields[i].name));
                    log(errorText(e));
                    values[i] = QVariant();
                }
            }
            inserter.insert(values);
        }
        // finish runs before the commit, inside the same transaction.
        inserter.finish();
        transaction.commit();
    } catch (const std::exception& e) {
        log(tr("Table: %1 Error importing data.").arg(table));
        log(errorText(e));
        return false;
    }

    // Indexes are created after the commit, each on its own. A rejected or failing index is logged
    // and skipped, and the table still counts as imported.
    for (const paradox::Index& index : source->indexes()) {
        const db::IndexDef tag = indexDefinition(index, fields);
        if (!validExpression(tag.expression, fields)) {
            log(tr("The index expression: ( %1 ) is not valid.").arg(tag.expression));
            log(QStringLiteral(" "));
            continue;
        }
        log(tr("...creating index: %1").arg(tag.tag));
        try {
            db::schema::createIndex(connection, table, tag);
        } catch (const std::exception& e) {
            log(tr("Table: %1 Error creating index.  Expression: %2").arg(table, tag.expression));
            log(errorText(e));
        }
    }
    return true;
}

int LegacyImport::importFolder(const QString& location, const QString& sourceFolder, const LogLine& log,
                               const std::function<void(int position, int count)>& progress)
{
    const auto connection = DataManager::connect(location, log);
    // Returns -1 when the location cannot be reached; no table is tried then.
    if (!connection)
        return -1;
    const QStringList tables = paradox::Table::tableNames(sourceFolder);
    int imported = 0;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        // Progress gets the zero-based position and the total before each table is read, e.g. (0,
        // 5) through (4, 5) for five tables; it is never called with (5, 5).
        if (progress)
            progress(int(i), int(tables.size()));
        // The count returned covers only the tables whose importTable returned true.
        if (importTable(*connection, sourceFolder, tables[i], log))
            ++imported;
    }
    log(tr("Disconnecting from server..."));
    return imported;
}

} // namespace wg
