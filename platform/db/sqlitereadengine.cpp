/*
 * Answers one SQL query per run from a SQLite file, which is opened read-only on the first run,
 * and returns column names and rows as Qt values. Each run applies the limits again: the
 * authorizer passes only selects, functions and reads of readable or query-local tables, and the
 * progress handler stops work at the deadline or on cancel. fail() maps SQLite failures to
 * ReadError kinds.
 */
#include "readonlyengines.h"

#include <QDeadlineTimer>
#include <mutex>
#include <sqlite3.h>

namespace wg::db {

namespace {

// The longest text or blob a read may make: bounds what one expression can allocate.
constexpr int kMaxValueBytes = 16 * 1024 * 1024;

class SqliteReadEngine : public ReadOnlySession::Engine {
public:
    explicit SqliteReadEngine(const QString& file)
        : m_file(file)
    {
    }

    ~SqliteReadEngine() override
    {
        const std::lock_guard lock(m_mutex);
        if (m_db)
            sqlite3_close_v2(m_db);
    }

    // Prepares exactly one statement, binds params by position and steps it; the first failure
    // throws, so the row limit is the only source of a partial result.
    ReadResult run(const QString& sql, const QVariantList& params, const ReadLimits& limits) override
    {
        open(limits);
        m_deadline = QDeadlineTimer(limits.timeoutMs);
        sqlite3_stmt* statement = nullptr;
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, &tail);
        // Finalizes the statement on every exit, including the throws below.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(statement, sqlite3_finalize);
        if (rc != SQLITE_OK)
            fail(rc);
        // A null statement means the text held only blanks or comments. A non-blank tail means a
        // second statement followed.
        if (!statement || !QByteArray(tail).trimmed().isEmpty())
            throw ReadError(ReadError::Kind::Refused, QStringLiteral("more than one statement"));
        // The counts must match exactly: two values for "?, ?, ?" are rejected before anything
        // runs.
        if (sqlite3_bind_parameter_count(statement) != params.size())
            throw ReadError(ReadError::Kind::Failed, QStringLiteral("%1 values for %2 parameters")
                                                         .arg(params.size()).arg(sqlite3_bind_parameter_count(statement)));
        for (int i = 0; i < params.size(); ++i)
            bind(statement, i + 1, params[i]);

        ReadResult result;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c)
            result.columns << QString::fromUtf8(sqlite3_column_name(statement, c));
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // Steps one row past the limit. With maxRows 100, the 101st row only sets truncated,
            // so truncated means more rows existed. A limit of zero or less means no limit.
            if (limits.maxRows > 0 && result.rows.size() >= limits.maxRows) {
                result.truncated = true;
                break;
            }
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << value(statement, c);
            result.rows << std::move(row);
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(rc);
        return result;
    }

    void cancel() override
    {
        // sqlite3_interrupt ends the running step with SQLITE_INTERRUPT. Before the first open
        // there is nothing to stop.
        const std::lock_guard lock(m_mutex);
        if (m_db)
            sqlite3_interrupt(m_db);
    }

private:
    void open(const ReadLimits& limits)
    {
        // The handle is opened once and kept, but the settings below are applied again on every
        // run.
        if (!m_db) {
            sqlite3* db = nullptr;
            const int rc = sqlite3_open_v2(m_file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
            if (rc != SQLITE_OK) {
                // SQLite can hand back a handle even when opening fails, and its message is more
                // specific than the bare code's.
                const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
                sqlite3_close_v2(db);
                throw ReadError(ReadError::Kind::Failed, message);
            }
            // The mutex guards only the assignment, so cancel() sees either no handle or a fully
            // opened one.
            const std::lock_guard lock(m_mutex);
            m_db = db;
        }
        sqlite3_busy_timeout(m_db, 2000);
        // A double-quoted word is a name, never a string that happens to be spelt like one.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // Defensive mode refuses statements that could alter the file's structure, and an attach
        // limit of zero refuses ATTACH.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
        // Caps every text or blob a statement builds, such as a repeated string, at
        // kMaxValueBytes.
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        // A second barrier: any write that gets past the authorizer still fails with
        // SQLITE_READONLY, which fail() reports as Refused.
        sqlite3_exec(m_db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
        m_readable = limits.readableTables;
        m_stored = storedTables();
        sqlite3_set_authorizer(m_db, &SqliteReadEngine::authorize, this);
        // Called every 1000 virtual machine steps. A nonzero return interrupts the statement.
        sqlite3_progress_handler(m_db, 1000, &SqliteReadEngine::progress, this);
    }

    // Every table the file holds, and the schema tables themselves.
    QSet<QString> storedTables() const
    {
        QSet<QString> tables{QStringLiteral("SQLITE_MASTER"), QStringLiteral("SQLITE_SCHEMA"), QStringLiteral("SQLITE_TEMP_MASTER"),
                             QStringLiteral("SQLITE_TEMP_SCHEMA"), QStringLiteral("SQLITE_SEQUENCE")};
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_schema", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                tables.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))).toUpper());
        sqlite3_finalize(statement);
        return tables;
    }

    static int authorize(void* self, int action, const char* first, const char*, const char*, const char*)
    {
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ: {
            // A stored table must be a readable one; other names are the query's own
            // (common table expressions, subqueries).
            const auto* engine = static_cast<SqliteReadEngine*>(self);
            const QString table = QString::fromUtf8(first).toUpper();
            // Names are compared upper-cased. "flight" is denied when FLIGHT is stored but not
            // readable, while a CTE named t, which is not stored, passes. A null name is allowed.
            return !first || engine->m_readable.contains(table) || !engine->m_stored.contains(table) ? SQLITE_OK : SQLITE_DENY;
        }
        default:
            return SQLITE_DENY;
        }
    }

    static int progress(void* self)
    {
        const auto* engine = static_cast<SqliteReadEngine*>(self);
        return engine->cancelled || engine->m_deadline.hasExpired() ? 1 : 0;
    }

    static void bind(sqlite3_stmt* statement, int index, const QVariant& v)
    {
        // A null QVariant binds SQL NULL, whatever its type.
        if (v.isNull()) {
            sqlite3_bind_null(statement, index);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(statement, index, v.toLongLong());
            return;
        case QMetaType::Double:
            sqlite3_bind_double(statement, index, v.toDouble());
            return;
        // Other types, dates among them, bind as their string form in UTF-8. SQLITE_TRANSIENT
        // makes SQLite copy the local buffer.
        default: {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }

    static QVariant value(sqlite3_stmt* statement, int column)
    {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                     sqlite3_column_bytes(statement, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)), sqlite3_column_bytes(statement, column));
        default:
            return {};
        }
    }

    [[noreturn]] void fail(int rc) const
    {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        // Masking with 0xff turns an extended result code into its primary one, so the cases
        // match.
        switch (rc & 0xff) {
        case SQLITE_INTERRUPT:
            throw ReadError(cancelled ? ReadError::Kind::Cancelled : ReadError::Kind::TimedOut, message);
        case SQLITE_AUTH:
        case SQLITE_READONLY:
            throw ReadError(ReadError::Kind::Refused, message);
        default:
            throw ReadError(ReadError::Kind::Failed, message);
        }
    }

    QString m_file;
    std::mutex m_mutex; // guards m_db against cancel() while it opens or closes
    sqlite3* m_db = nullptr;
    QSet<QString> m_readable;
    QSet<QString> m_stored;
    QDeadlineTimer m_deadline;
};

} // namespace

std::unique_ptr<ReadOnlySession::Engine> makeSqliteReadEngine(const QString& file)
{
    return std::make_unique<SqliteReadEngine>(file);
}

} // namespace wg::db
