/*
 * Loads CSV rows into a table inside one transaction, either directly through a RowInserter (Plain
 * mode) or through the table's entry so its rules run. ImportTable checks the connection and the
 * table, readHeader maps the header names to the table's field definitions, and readRow turns each
 * later record into typed values. Both paths throw ImportError, carrying the line, at the first
 * row that fails, so commit is never reached. ImportProgress shows a working window for the whole
 * import, and in the rules path MessageCapture stands in for the global dialogs so what the rules
 * say becomes the refusal text.
 */
#include "tableimport.h"

#include "datacore/dmops.h"
#include "datacore/recordkey.h"
#include "datacore/stamps.h"
#include "platform/csv/csvrecords.h"
#include "platform/csv/csvvalues.h"
#include "platform/db/dberror.h"
#include "platform/db/rowinserter.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"

#include <QCoreApplication>
#include <QTextStream>

namespace wg {

namespace {
QString tr(const char* text) { return QCoreApplication::translate("TableImport", text); }

// Rows between two progress reports.
constexpr int kProgressStep = 1000;

// The header of the file: the fields of its columns, in order.
struct Header {
    QList<db::FieldDef> fields;

    // Case-insensitive; -1 when the file has no column for the field, which tells the plain import
    // what it must supply itself.
    int column(const QString& name) const
    {
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
};

// Returns the table's own definition, so a header name "name" takes the table's spelling and type.
std::optional<db::FieldDef> findDef(const QList<db::FieldDef>& defs, const QString& name)
{
    for (const db::FieldDef& f : defs)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

Header readHeader(csv::RecordReader& reader, const QString& table, const QList<db::FieldDef>& defs)
{
    QStringList names;
    if (!reader.next(names))
        throw ImportError(0, tr("the file is empty: a header of field names comes first"));
    Header header;
    for (const QString& raw : std::as_const(names)) {
        const QString name = raw.trimmed();
        const std::optional<db::FieldDef> def = findDef(defs, name);
        if (!def)
            throw ImportError(reader.line(), tr("%1: no such field in %2").arg(name, table));
        // Checked after mapping to the table's name, so "Code" and "CODE" in one header count as
        // the same field.
        if (header.column(def->name) >= 0)
            throw ImportError(reader.line(), tr("%1: the field is named twice").arg(def->name));
        header.fields << *def;
    }
    return header;
}

// The next row's cells turned into values of their fields; false at the end.
bool readRow(csv::RecordReader& reader, const Header& header, QVariantList& values)
{
    QStringList cells;
    for (;;) {
        if (!reader.next(cells))
            return false;
        // A record of one empty cell is a blank line; skipping it means a trailing newline adds no
        // row.
        if (!(cells.size() == 1 && cells.front().isEmpty()))
            break; // blank lines are skipped
    }
    // For example, 3 cells under a 4-field header gives "3 values for 4 fields".
    if (cells.size() != header.fields.size())
        throw ImportError(reader.line(), tr("%1 values for %2 fields").arg(cells.size()).arg(header.fields.size()));
    values.resize(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        try {
            values[i] = csv::cellValue(header.fields[i], cells[i]);
        } catch (const csv::ValueError& e) {
            throw ImportError(reader.line(), QStringLiteral("%1: %2").arg(header.fields[i].name, e.why()));
        }
    }
    return true;
}

// The fields of the table's unique keys, for telling which value is taken.
QString uniqueFields(db::Connection& connection, const QString& table, const QList<db::FieldDef>& defs)
{
    QStringList named;
    // Segments of each unique index are split on ';' and joined with '+', and indexes are joined
    // with " or ", for example "CODE+DATE or ID".
    for (const db::IndexDef& index : db::schema::tableIndexes(connection, table)) {
        if (!index.isUnique())
            continue;
        QStringList segments;
        for (const QString& segment : index.expression.split(QLatin1Char(';'))) {
            const std::optional<db::FieldDef> def = findDef(defs, segment.trimmed());
            segments << (def ? def->name : segment.trimmed());
        }
        named << segments.join(QLatin1Char('+'));
    }
    return named.join(tr(" or "));
}

// What a refused row is told as: a duplicate names the unique fields, a rule its own words.
ImportError rowError(int line, const std::exception& e, const QString& uniques)
{
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e)) {
        // The unique fields prefix only a duplicate-key error, and only when the table has a
        // unique index.
        if (dbError->code() == db::ErrorCode::DuplicateKey && !uniques.isEmpty())
            return ImportError(line, QStringLiteral("%1: %2").arg(uniques, dbError->userMessage()));
        return ImportError(line, dbError->userMessage());
    }
    if (const auto* rule = dynamic_cast<const db::RuleError*>(&e))
        return ImportError(line, rule->message());
    return ImportError(line, QString::fromUtf8(e.what()));
}

// The progress window of the import, and the rows counted in it.
class ImportProgress {
public:
    explicit ImportProgress(const QString& table)
    {
        dialogs().showWorking(tr("Importing %1...").arg(table), QString(), false, Dialogs::Animation::None, false);
    }
    ~ImportProgress() { dialogs().hideWorking(); }
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    void counted(int rows)
    {
        // Reports at 1000, 2000 and so on; counts in between are not shown.
        if (rows % kProgressStep == 0)
            dialogs().setWorkingStatus(tr("%1 rows").arg(rows));
    }
};

// Messages of the rules while rows are entered: kept for the row's refusal instead of
// shown; questions are answered No, as nobody is there to answer them.
class MessageCapture : public Dialogs {
public:
    // Installs itself as the global dialogs and puts the previous one back when destroyed;
    // working-window calls go on to the previous one, so the import's progress window still shows.
    MessageCapture()
        : m_previous(dialogs())
    {
        setDialogs(this);
    }
    ~MessageCapture() override { setDialogs(&m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // The last message since the last take, and forgets it.
    QString take() { return std::exchange(m_last, QString()); }

    void message(MessageTone, const QString& text, const QString&, int) override { m_last = text; }
    bool askYesNo(MessageTone, const QString& text, const QString&, int) override
    {
        m_last = text;
        // False is taken as the answer No.
        return false;
    }
    bool askOkCancel(MessageTone, const QString& text, const QString&, int) override
    {
        m_last = text;
        return false;
    }
    std::optional<QString> inputText(const QString&, const QString& prompt, const QString&, bool) override
    {
        // The prompt is kept as the message and the input counts as cancelled.
        m_last = prompt;
        return std::nullopt;
    }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    void beep() override {}
    void setBusy(bool busy) override { m_previous.setBusy(busy); }
    void showWorking(const QString& caption, const QString& status, bool showProgress, Animation animation,
                     bool showAbort) override
    {
        m_previous.showWorking(caption, status, showProgress, animation, showAbort);
    }
    void setWorkingCaption(const QString& caption) override { m_previous.setWorkingCaption(caption); }
    void setWorkingStatus(const QString& status) override { m_previous.setWorkingStatus(status); }
    void setWorkingProgress(int percent) override { m_previous.setWorkingProgress(percent); }
    bool workingCancelled() override { return m_previous.workingCancelled(); }
    void hideWorking() override { m_previous.hideWorking(); }

private:
    Dialogs& m_previous;
    QString m_last;
};

// The record key of the table: the one field of its unique primary tag, when that is a
// 15-character key field.
std::optional<db::FieldDef> recordKeyField(db::Connection& connection, const QString& table,
                                           const QList<db::FieldDef>& defs)
{
    const std::optional<db::IndexDef> primary = db::schema::findIndex(connection, table, QStringLiteral("PRIMARY"));
    // A non-unique or composite (';') PRIMARY gives no record key.
    if (!primary || !primary->isUnique() || primary->expression.contains(QLatin1Char(';')))
        return std::nullopt;
    const std::optional<db::FieldDef> key = findDef(defs, primary->expression.trimmed());
    // Only a 15-character Character field qualifies.
    if (!key || key->type != db::FieldType::Character || key->length != 15)
        return std::nullopt;
    return key;
}

int importPlain(TdmOps& ops, const QString& table, csv::RecordReader& reader, const Header& header,
                const QList<db::FieldDef>& defs)
{
    db::Connection& connection = *ops.adcOps();
    // What the file does not give: the record key and the stamps, made as a post makes them,
    // and the AUTOINC numbers.
    QList<db::FieldDef> columns = header.fields;
    const std::optional<db::FieldDef> key = recordKeyField(connection, table, defs);
    // A key is generated only when the file has no column for it.
    const bool makeKey = key && header.column(key->name) < 0;
    if (makeKey)
        columns << *key;
    const std::optional<db::FieldDef> modified = findDef(defs, kModifiedField);
    const std::optional<db::FieldDef> modifiedBy = findDef(defs, kModifiedByField);
    // Stamps are added only when the table has both fields and the file gives neither; a file that
    // gives only one of them gets neither added.
    const bool stamp = modified && modifiedBy && header.column(kModifiedField) < 0 && header.column(kModifiedByField) < 0;
    if (stamp)
        columns << *modified << *modifiedBy;
    // AUTOINC fields the file lacks are numbered as they are stored.
    int autoNumbered = 0;
    // Extra columns follow the header's in this order: key, the two stamps, then AUTOINC fields;
    // each row's values are appended in that same order below.
    for (const db::FieldDef& f : defs)
        if (f.type == db::FieldType::AutoInc && header.column(f.name) < 0) {
            columns << f;
            ++autoNumbered;
        }
    // A blank session user is stamped as "(unknown)".
    const QString user = ops.session().userName().trimmed().isEmpty() ? QStringLiteral("(unknown)")
                                                                       : ops.session().userName().trimmed();
    const QString uniques = uniqueFields(connection, table, defs);

    ImportProgress progress(table);
    // The transaction is opened before the inserter and committed only after every row and finish,
    // so a refused row leaves no commit.
    db::Transaction transaction(connection);
    db::RowInserter inserter(connection, table, columns);
    QVariantList values;
    int rows = 0;
    while (readRow(reader, header, values)) {
        if (makeKey)
            values << NewRecordKey();
        // Each row is stamped with the time it is inserted.
        if (stamp)
            values << os::Clock::nowUtc() << user;
        for (int i = 0; i < autoNumbered; ++i)
            values << QVariant();
        try {
            inserter.insert(values);
        } catch (const std::exception& e) {
            throw rowError(reader.line(), e, uniques);
        }
        progress.counted(++rows);
    }
    // Errors from finish or commit are not caught here, so they reach the caller without a line
    // number.
    inserter.finish();
    transaction.commit();
    return rows;
}

int importWithRules(TdmOps& ops, const QString& table, csv::RecordReader& reader, const Header& header,
                    const QList<db::FieldDef>& defs)
{
    db::Connection& connection = *ops.adcOps();
    const QString uniques = uniqueFields(connection, table, defs);
    ImportProgress progress(table);
    // Built after progress, so it is destroyed first and the dialogs it replaced are back in place
    // before the working window is hidden.
    MessageCapture messages;
    const std::unique_ptr<TableEntry> entry = ops.entries().open(table);
    db::Table& target = entry->table();

    db::Transaction transaction(connection);
    QVariantList values;
    int rows = 0;
    int line = 0;
    // A refused row: what the rules said about it, else the error; the record is dropped. A
    // rule that told why can fail while undoing the row (a server refuses every statement of
    // a failed transaction), so what it said comes first.
    auto refuse = [&](const std::exception& e, const QString& field) {
        const QString said = messages.take();
        try {
            if (target.isEditing())
                target.cancel();
        } catch (...) {
        }
        // What a rule said comes first; a SilentAbort with no message reads "refused"; otherwise
        // the error's own text.
        const QString why = !said.isEmpty()                             ? said
                            : dynamic_cast<const db::SilentAbort*>(&e) ? tr("refused")
                                                                     : rowError(line, e, uniques).why();
        return ImportError(line, field.isEmpty() ? why : QStringLiteral("%1: %2").arg(field, why));
    };
    while (readRow(reader, header, values)) {
        // Kept so that refuse cites the line of the row being entered.
        line = reader.line();
        messages.take(); // what the rules said of earlier rows that they stored
        QVariantHash given;
        for (qsizetype i = 0; i < header.fields.size(); ++i)
            given.insert(header.fields[i].name, values[i]);
        try {
            entry->insert(given);
        } catch (const std::exception& e) {
            throw refuse(e, QString());
        }
        // After insert, each given value is also set through its field, so a field's rule refuses
        // it under that field's name.
        for (qsizetype i = 0; i < header.fields.size(); ++i) {
            const QString& name = header.fields[i].name;
            try {
                db::Field* field = target.field(name);
                if (field->isReadOnly())
                    throw db::RuleError(tr("the field cannot be typed into"));
                field->setValue(values[i]);
            } catch (const std::exception& e) {
                // The field is named in the table's spelling when the table has it.
                throw refuse(e, target.findField(name) ? target.findField(name)->name() : name);
            }
        }
        try {
            target.post();
            // A post that returns with the record still in edit is treated as refused, reading
            // "refused" unless a rule said why.
            if (target.isEditing())
                throw db::SilentAbort(); // a rule kept the record in edit: it was not stored
        } catch (const std::exception& e) {
            throw refuse(e, QString());
        }
        progress.counted(++rows);
    }
    transaction.commit();
    return rows;
}
} // namespace

ImportError::ImportError(int line, const QString& why)
    : std::runtime_error((line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why).toStdString())
    , m_line(line)
    , m_why(why)
{
}

int ImportTable(TdmOps& ops, const QString& table, QTextStream& csv, ImportMode mode)
{
    db::Connection* connection = ops.adcOps();
    // A missing connection means no data is open.
    if (!connection)
        throw ImportError(0, tr("no data is open"));
    if (!db::schema::tableExists(*connection, table))
        throw ImportError(0, tr("%1: no such table").arg(table));
    const QList<db::FieldDef> defs = db::schema::tableFields(*connection, table);
    csv::RecordReader reader(csv);
    try {
        const Header header = readHeader(reader, table, defs);
        // Any mode other than Plain goes through the rules.
        return mode == ImportMode::Plain ? importPlain(ops, table, reader, header, defs)
                                         : importWithRules(ops, table, reader, header, defs);
    } catch (const csv::FormatError& e) {
        // Only CSV format errors are converted here, with the reader's current line; ImportErrors
        // from the import pass through unchanged.
        throw ImportError(reader.line(), e.why());
    }
}

} // namespace wg
