/*
 * Runs one outside SQL statement against a PostgreSQL server for ReadOnlySession, so that it can
 * only read and is limited in time. run() reuses or opens the connection and starts a READ ONLY
 * transaction with SET LOCAL limits and an optional role. It then sends the statement with its "?"
 * marks turned into numbered parameters and collects the rows one at a time into a ReadResult,
 * converting each text value by its column type. cancel() may come from another thread and uses a
 * cancel handle that connect() replaces under the mutex; the shared cancelled flag decides whether
 * a stopped statement reports as cancelled or timed out. A run that succeeds ends with a ROLLBACK,
 * so nothing it set outlives it.
 */
#include "readonlyengines.h"

#include "connection.h"
#include "dialect.h"
#include "sqllexer.h"

#include <QDate>
#include <QDateTime>
#include <QUrl>
#include <libpq-fe.h>
#include <mutex>
#include <optional>

namespace wg::db {

namespace {

// Type numbers of the server's built-in types the rows can hold.
enum Oid : unsigned {
    BoolOid = 16,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    Float4Oid = 700,
    Float8Oid = 701,
    NumericOid = 1700,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
};

// "?" marks as the server numbers them ($1, $2, ...).
QString numberedMarks(const QString& sql)
{
    // The marks are counted first so that numbering can run backwards. Replacing from the last
    // token keeps the positions of earlier tokens valid, although "$n" is longer than "?". For "a
    // = ? AND b = ?" the count is 2, so the last mark becomes $2 and the first becomes $1. Only
    // Parameter tokens are touched; a "?" the lexer puts in any other token stays as it is.
    QString out = sql;
    const QList<SqlToken> tokens = lexSql(sql);
    int count = 0;
    for (const SqlToken& t : tokens)
        count += t.is(SqlToken::Kind::Parameter, "?") ? 1 : 0;
    for (auto t = tokens.crbegin(); t != tokens.crend(); ++t)
        if (t->is(SqlToken::Kind::Parameter, "?"))
            out.replace(t->position, 1, QStringLiteral("$%1").arg(count--));
    return out;
}

// Gives the text form of a parameter as the server parses it. Doubles get 17 significant digits so
// that the value read back is the same double. Date-times are written without a zone offset.
QByteArray parameterText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? "true" : "false";
    case QMetaType::Double: return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    default: return v.toString().toUtf8();
    }
}

// Turns one result cell, which arrives in text form, into a QVariant by the column's type number.
// Booleans come as "t"; integers of all three widths become qlonglong, and numeric becomes double.
// Dates and times rely on the ISO DateStyle that run() sets. A value that still does not parse is
// kept as text rather than turned into an invalid date, and types not listed here come back as
// text.
QVariant rowValue(const char* raw, int length, unsigned type)
{
    const QString text = QString::fromUtf8(raw, length);
    switch (type) {
    case BoolOid: return text == QLatin1String("t");
    case Int2Oid:
    case Int4Oid:
    case Int8Oid: return text.toLongLong();
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return text.toDouble();
    case DateOid: {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? QVariant(date) : QVariant(text);
    }
    case TimeOid: {
        const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        return time.isValid() ? QVariant(time) : QVariant(text);
    }
    case TimestampOid:
    case TimestampTzOid: {
        // The server writes a space between the date and the time, while Qt's ISO parser wants a T
        // there.
        const QDateTime moment = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
        return moment.isValid() ? QVariant(moment) : QVariant(text);
    }
    default: return text;
    }
}

class PostgresReadEngine : public ReadOnlySession::Engine {
public:
    explicit PostgresReadEngine(const QString& uri)
        : m_uri(uri)
    {
    }

    // The handles are freed under the mutex so that a cancel() on another thread cannot use one
    // while it goes.
    ~PostgresReadEngine() override
    {
        const std::lock_guard lock(m_mutex);
        if (m_cancel)
            PQfreeCancel(m_cancel);
        if (m_conn)
            PQfinish(m_conn);
    }

    // Order matters here. The connection must be idle before BEGIN, and the limits and role must
    // be set before the statement is sent. Every pending result must be read before the closing
    // ROLLBACK can be sent.
    ReadResult run(const QString& sql, const QVariantList& params, const ReadLimits& limits) override
    {
        connect();
        // What the session may do is set before the query is sent, inside the one
        // transaction that ends with the session.
        exec("BEGIN TRANSACTION READ ONLY");
        // The same millisecond limit bounds both running and waiting for locks. Because the
        // setting is SET LOCAL, both limits end with the transaction.
        exec(QStringLiteral("SET LOCAL statement_timeout = %1").arg(limits.timeoutMs).toUtf8());
        exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(limits.timeoutMs).toUtf8());
        exec("SET LOCAL standard_conforming_strings = on");
        exec("SET LOCAL DateStyle = 'ISO, YMD'");
        // The role is taken only when the server confirms the session may take it; otherwise the
        // statement runs as the connecting user.
        if (!limits.serverRole.isEmpty() && mayTakeRole(limits.serverRole))
            exec(QStringLiteral("SET LOCAL ROLE %1").arg(Dialect::quoteIdent(limits.serverRole)).toUtf8());
        // A cancel() already made, for this run or an earlier one, stops the run before the
        // statement goes out.
        if (cancelled)
            throw ReadError(ReadError::Kind::Cancelled, QStringLiteral("cancelled"));

        // Pointers into texts are taken only after every text is built. A null parameter gets a
        // null pointer, which the server reads as SQL NULL.
        QList<QByteArray> texts;
        std::vector<const char*> values;
        for (const QVariant& v : params)
            texts << (v.isNull() ? QByteArray() : parameterText(v));
        for (qsizetype i = 0; i < params.size(); ++i)
            values.push_back(params[i].isNull() ? nullptr : texts[i].constData());
        // The extended protocol: one statement, whatever else the text holds.
        if (!PQsendQueryParams(m_conn, numberedMarks(sql).toUtf8().constData(), int(params.size()), nullptr, values.data(),
                               nullptr, nullptr, 0))
            throw ReadError(ReadError::Kind::Failed, QString::fromUtf8(PQerrorMessage(m_conn)));
        // Single-row mode hands over each row as its own result, so a row limit can stop reading
        // without holding the whole set in memory. It must follow the send, before the first
        // PQgetResult.
        PQsetSingleRowMode(m_conn);

        ReadResult result;
        std::optional<ReadError> error;
        // The loop reads until PQgetResult returns null, even after an error or the limit, because
        // the connection takes no new command while results are still pending.
        while (PGresult* res = PQgetResult(m_conn)) {
            const std::unique_ptr<PGresult, void (*)(PGresult*)> owner(res, PQclear);
            const ExecStatusType status = PQresultStatus(res);
            // Only the first error is kept, and none once the limit has been reached. The cancel
            // sent at that point makes the server end the statement with an error that is not a
            // failure of the read.
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
                if (!error && !result.truncated)
                    error = failure(res);
                continue;
            }
            // Column names come from the first result that has fields, which may be the final
            // zero-row one, so a query with no rows still reports its columns.
            if (result.columns.isEmpty())
                for (int c = 0; c < PQnfields(res); ++c)
                    result.columns << QString::fromUtf8(PQfname(res, c));
            // This skips the final zero-row result of single-row mode and every row that arrives
            // after the limit.
            if (result.truncated || PQntuples(res) == 0)
                continue;
            // The limit is checked on the row after it. With maxRows 2, rows one and two are kept
            // and a third sets truncated; a result of exactly two rows is not marked truncated.
            if (limits.maxRows > 0 && result.rows.size() >= limits.maxRows) {
                // Enough: the server stops, and what it still sends is dropped.
                result.truncated = true;
                // This cancel leaves the cancelled flag unset. The error it causes is ignored
                // above because truncated is already true.
                cancel();
                continue;
            }
            QVariantList row;
            row.reserve(PQnfields(res));
            for (int c = 0; c < PQnfields(res); ++c)
                row << (PQgetisnull(res, 0, c) ? QVariant() : rowValue(PQgetvalue(res, 0, c), PQgetlength(res, 0, c), PQftype(res, c)));
            result.rows << std::move(row);
        }
        // Throwing here leaves the transaction open; the next connect() rolls it back.
        if (error)
            throw *error;
        exec("ROLLBACK");
        return result;
    }

    // Asks the server to stop whatever this connection is running; the reply text is not used.
    // Before the first successful connection there is no handle, and nothing happens.
    void cancel() override
    {
        const std::lock_guard lock(m_mutex);
        if (m_cancel) {
            char message[256];
            PQcancel(m_cancel, message, sizeof message);
        }
    }

private:
    void connect()
    {
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK) {
            // A run that failed part-way leaves its transaction behind.
            if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
                exec("ROLLBACK");
            return;
        }
        // The connection settings come from the URI. The path without its leading slash is the
        // database name. Port and user are passed only when the URI has them, leaving the
        // library's defaults otherwise. The connect timeout is ten seconds.
        const QUrl url(m_uri);
        const QByteArray host = url.host().toUtf8();
        const QByteArray port = url.port() > 0 ? QByteArray::number(url.port()) : QByteArray();
        const QByteArray database = url.path().mid(1).toUtf8();
        const QByteArray user = url.userName().toUtf8();
        const QByteArray application = Connection::applicationName().toUtf8();
        std::vector<const char*> keys{"host", "dbname", "application_name", "connect_timeout"};
        std::vector<const char*> values{host.constData(), database.constData(), application.constData(), "10"};
        if (!port.isEmpty()) {
            keys.push_back("port");
            values.push_back(port.constData());
        }
        if (!user.isEmpty()) {
            keys.push_back("user");
            values.push_back(user.constData());
        }
        // Both arrays end with a null, which PQconnectdbParams needs in order to find their end.
        keys.push_back(nullptr);
        values.push_back(nullptr);
        // Connecting may block, so it happens before the lock is taken; only the swap of handles
        // is guarded.
        PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
        const std::lock_guard lock(m_mutex);
        if (m_conn)
            PQfinish(m_conn);
        m_conn = conn;
        // A failed connection stays in m_conn, so the next call sees a bad status and replaces it,
        // and the destructor frees it.
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw ReadError(ReadError::Kind::Failed, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        if (m_cancel)
            PQfreeCancel(m_cancel);
        // A new cancel handle is made for the new connection, and the old one is freed first.
        m_cancel = PQgetCancel(m_conn);
    }

    // Runs a command and throws the mapped ReadError unless the command completes or returns rows.
    void exec(const QByteArray& sql)
    {
        const std::unique_ptr<PGresult, void (*)(PGresult*)> res(PQexec(m_conn, sql.constData()), PQclear);
        const ExecStatusType status = PQresultStatus(res.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw failure(res.get());
    }

    // Returns true only when a role of that name exists, the current user is a member of it, and
    // the role may select from at least one table in the current schema. An unknown role gives no
    // rows and therefore false.
    bool mayTakeRole(const QString& role)
    {
        const QByteArray name = role.toUtf8();
        const char* values[] = {name.constData()};
        const std::unique_ptr<PGresult, void (*)(PGresult*)> res(
            // Taken once the data's tables were granted to it here; a database made before the
            // role keeps running read-only without it until its next check.
            PQexecParams(m_conn,
                         "SELECT pg_has_role(current_user, r.oid, 'MEMBER') AND EXISTS (SELECT 1 FROM pg_class c "
                         "WHERE c.relnamespace = current_schema()::regnamespace AND has_table_privilege(r.oid, c.oid, 'SELECT')) "
                         "FROM pg_roles r WHERE r.rolname = $1",
                         1, nullptr, values, nullptr, nullptr, 0),
            PQclear);
        if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
            throw failure(res.get());
        return PQntuples(res.get()) == 1 && QByteArray(PQgetvalue(res.get(), 0, 0)) == "t";
    }

    // Maps a failed result to the kind a user reads, using its SQLSTATE. When res is null, the
    // message comes from the connection instead.
    ReadError failure(const PGresult* res) const
    {
        const QByteArray state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        const QString message = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(m_conn)).trimmed();
        // This state reads as Cancelled when cancel() set the flag, and as TimedOut otherwise.
        if (state == "57014")
            return ReadError(cancelled ? ReadError::Kind::Cancelled : ReadError::Kind::TimedOut, message);
        // These states, and a syntax error about multiple commands from the one-statement
        // protocol, all become Refused.
        if (state == "42501" || state == "25006")
            return ReadError(ReadError::Kind::Refused, message);
        if (state == "42601" && message.contains(QLatin1String("multiple commands")))
            return ReadError(ReadError::Kind::Refused, message);
        return ReadError(ReadError::Kind::Failed, message);
    }

    // The URI is kept so that a connection that dropped can be opened again.
    QString m_uri;
    std::mutex m_mutex; // guards the cancel handle against cancel() while it is replaced
    // m_conn and m_cancel are owned here and freed in the destructor.
    PGconn* m_conn = nullptr;
    PGcancel* m_cancel = nullptr;
};

} // namespace

// Creates the engine for a ReadOnlySession on a server connection; nothing connects until the
// first run().
std::unique_ptr<ReadOnlySession::Engine> makePostgresReadEngine(const QString& uri)
{
    return std::make_unique<PostgresReadEngine>(uri);
}

} // namespace wg::db
