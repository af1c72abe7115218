#include "customquery.h"

#include "reportrows.h"
#include "datacore/options.h"
#include "datacore/commonroutines.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/dialect.h"
#include "platform/db/expression.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <sqlite3.h>

namespace wg {

namespace {

QString columnOf(const QString& table, const QString& field) { return table + QLatin1Char('.') + field; }

// A search value as the column holds it; refused with the field's name when it cannot be.
QVariant searchValue(const SearchField& f, const QString& text)
{
    const QString value = text.trimmed();
    switch (f.kind) {
    case SearchKind::Number: {
        bool ok = false;
        const double n = value.toDouble(&ok);
        if (!ok)
            throw db::RuleError(CustomQuery::tr("%1: \"%2\" is not a number.").arg(f.alias, value));
        return n;
    }
    case SearchKind::Date: {
        QDate date = QDate::fromString(value, db::qtDateFormat(AdsDateFormat(Options().DateFmt)));
        if (!date.isValid())
            date = QDate::fromString(value, Qt::ISODate);
        if (!date.isValid())
            throw db::RuleError(CustomQuery::tr("%1: \"%2\" is not a date.").arg(f.alias, value));
        return date.toString(Qt::ISODate);
    }
    case SearchKind::Logical:
        return value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    case SearchKind::Text:
        break;
    }
    return value;
}

QString condition(const SearchField& f, QVariantList& params)
{
    const QString column = columnOf(f.table, f.field);
    const auto compare = [&](const char* op) {
        params << searchValue(f, f.expression);
        return QStringLiteral("%1 %2 ?").arg(column, QLatin1String(op));
    };
    const auto pair = [&] {
        const QStringList parts = f.expression.split(QLatin1Char(','));
        if (parts.size() != 2)
            throw db::RuleError(CustomQuery::tr("%1: a range needs a first and a last value.").arg(f.alias));
        params << searchValue(f, parts[0]) << searchValue(f, parts[1]);
    };
    const auto list = [&] {
        QStringList marks;
        for (const QString& item : f.expression.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            params << searchValue(f, item);
            marks << QStringLiteral("?");
        }
        if (marks.isEmpty())
            throw db::RuleError(CustomQuery::tr("%1: the list is empty.").arg(f.alias));
        return marks.join(QStringLiteral(", "));
    };
    const QString blank = f.kind == SearchKind::Text ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column)
                                                     : QStringLiteral("%1 IS NULL").arg(column);
    switch (f.op) {
    case SearchOperator::Equal: return compare("=");
    case SearchOperator::NotEqual: return compare("<>");
    case SearchOperator::Less: return compare("<");
    case SearchOperator::LessOrEqual: return compare("<=");
    case SearchOperator::Greater: return compare(">");
    case SearchOperator::GreaterOrEqual: return compare(">=");
    case SearchOperator::Like:
    case SearchOperator::NotLike:
        // A like criterion matches the start of the text ("contains" leads with its own
        // "%"), and letter case does not matter to it, on either engine.
        // "%" and "_" stay wildcards; a backslash is a character as typed on both engines
        // (PostgreSQL would take it as its escape).
        {
            QString pattern = f.expression.trimmed();
            if (!pattern.endsWith(QLatin1Char('%')))
                pattern += QLatin1Char('%');
            params << pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        }
        return QStringLiteral("UPPER(%1) %2 UPPER(?) ESCAPE '\\'")
            .arg(column, f.op == SearchOperator::Like ? QStringLiteral("LIKE") : QStringLiteral("NOT LIKE"));
    case SearchOperator::Between:
    case SearchOperator::NotBetween:
        pair();
        if (f.kind == SearchKind::Date) {
            // Up to the end of the last day, also for a column with times.
            params.last() = QDate::fromString(params.last().toString(), Qt::ISODate).addDays(1).toString(Qt::ISODate);
            return QStringLiteral("%1(%2 >= ? AND %2 < ?)").arg(f.op == SearchOperator::Between ? QString() : QStringLiteral("NOT "), column);
        }
        return QStringLiteral("%1 %2 ? AND ?").arg(column, f.op == SearchOperator::Between ? QStringLiteral("BETWEEN") : QStringLiteral("NOT BETWEEN"));
    case SearchOperator::InList:
        return QStringLiteral("%1 IN (%2)").arg(column, list());
    case SearchOperator::NotInList:
        return QStringLiteral("%1 NOT IN (%2)").arg(column, list());
    case SearchOperator::Blank:
        return blank;
    case SearchOperator::NotBlank:
        return QStringLiteral("NOT %1").arg(blank);
    }
    return {};
}

} // namespace

CustomQueryText CustomQuery::Build(const QueryDesign& design)
{
    if (!design.sql.trimmed().isEmpty())
        return {design.sql, {}};
    if (design.tables.isEmpty())
        throw db::RuleError(tr("The report's query has no table."));
    QStringList columns;
    for (const QueryColumn& c : design.columns)
        // Quoted: a column may be named like a keyword (From, To, Zone).
        columns << QStringLiteral("%1 AS \"%2\"").arg(columnOf(c.tableAlias, c.field), c.name);
    QString text = QStringLiteral("SELECT %1\nFROM %2 %3")
                       .arg(columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", ")),
                            design.tables[0].name, design.tables[0].alias);
    QStringList joined{design.tables[0].alias};
    QList<QueryTable> pending = design.tables.mid(1);
    while (!pending.isEmpty()) {
        // The next table that a join ties to one already there, whichever side each is on;
        // a table that none ties comes last, crossed with the rest.
        QList<QueryJoin>::const_iterator join = design.joins.cend();
        qsizetype next = 0;
        for (qsizetype i = 0; i < pending.size() && join == design.joins.cend(); ++i) {
            const QString alias = pending[i].alias;
            join = std::find_if(design.joins.cbegin(), design.joins.cend(), [&](const QueryJoin& j) {
                return (j.rightAlias == alias && joined.contains(j.leftAlias)) || (j.leftAlias == alias && joined.contains(j.rightAlias));
            });
            next = i;
        }
        if (join == design.joins.cend())
            next = 0;
        const QueryTable t = pending.takeAt(next);
        if (join == design.joins.cend()) {
            text += QStringLiteral("\nCROSS JOIN %1 %2").arg(t.name, t.alias);
        } else {
            QStringList on;
            for (qsizetype i = 0; i < std::min(join->leftFields.size(), join->rightFields.size()); ++i)
                on << QStringLiteral("%1 = %2").arg(columnOf(join->rightAlias, join->rightFields[i]),
                                                   columnOf(join->leftAlias, join->leftFields[i]));
            text += QStringLiteral("\n%1 JOIN %2 %3 ON %4")
                        .arg(join->outer ? QStringLiteral("LEFT") : QStringLiteral("INNER"), t.name, t.alias,
                             on.join(QStringLiteral(" AND ")));
        }
        joined << t.alias;
    }
    CustomQueryText query;
    QStringList conditions;
    for (const SearchField& f : design.criteria)
        if (f.active)
            conditions << QStringLiteral("(%1)").arg(condition(f, query.params));
    if (!conditions.isEmpty())
        text += QStringLiteral("\nWHERE\n") + conditions.join(QStringLiteral(" AND\n"));
    QStringList order;
    for (const QuerySort& s : design.order)
        order << columnOf(s.tableAlias, s.field) + (s.descending ? QStringLiteral(" DESC") : QString());
    if (!order.isEmpty())
        text += QStringLiteral("\nORDER BY ") + order.join(QStringLiteral(", "));
    query.sql = text;
    return query;
}

namespace {

// The text as the engine reads it, for checking: comments and string literals blanked, quoted
// names unquoted into plain words (a name may hide nothing), and where the statement starts.
struct ScannedSql {
    QString words;
    qsizetype start = -1;
};

ScannedSql scan(const QString& sql)
{
    ScannedSql out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        const auto next = [&](qsizetype at) { return at < n ? sql[at] : QChar(); };
        if (c == QLatin1Char('-') && next(i + 1) == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            out.words += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('/') && next(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            out.words += QLatin1Char(' ');
            continue;
        }
        if (out.start < 0 && !c.isSpace())
            out.start = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote stands for one inside.
            QString inside;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] == c) {
                    if (next(j + 1) == c) {
                        inside += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                inside += sql[j];
            }
            out.words += c == QLatin1Char('"') ? QLatin1Char(' ') + inside + QLatin1Char(' ') : QStringLiteral(" ");
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('$')) {
            // A dollar-quoted string: $$...$$ or $tag$...$tag$.
            static const QRegularExpression tag(QStringLiteral("\\$[A-Za-z_]*\\$"));
            const QRegularExpressionMatch m = tag.match(sql, i, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                const qsizetype close = sql.indexOf(m.captured(), i + m.capturedLength());
                i = close < 0 ? n : close + m.capturedLength();
                out.words += QLatin1Char(' ');
                continue;
            }
        }
        out.words += c;
        ++i;
    }
    return out;
}

} // namespace

QString CustomQuery::RequireSelect(const QString& sql, bool hasValues)
{
    const ScannedSql scanned = scan(sql);
    QString words = scanned.words.trimmed();
    while (words.endsWith(QLatin1Char(';')))
        words = words.chopped(1).trimmed();
    static const QRegularExpression reading(QStringLiteral("^(SELECT|WITH)\\s"), QRegularExpression::CaseInsensitiveOption);
    if (words.contains(QLatin1Char(';')) || !reading.match(words).hasMatch())
        throw db::RuleError(tr("Only a single SELECT query can be run: a report reads the data and never changes it."));
    // The users' table holds their password hashes: no report reads it, and no function that
    // runs SQL made of strings, reads files or reaches other sessions is called.
    static const QRegularExpression users(QStringLiteral("(^|[^A-Za-z0-9_$])REGS($|[^A-Za-z0-9_$])"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (users.match(words).hasMatch())
        throw db::RuleError(tr("The users' table cannot be read by a report."));
    static const QRegularExpression unsafe(
        QStringLiteral("\\b(\\w+_TO_XML\\w*|DBLINK\\w*|PG_READ_\\w+|PG_LS_\\w+|PG_STAT_FILE|PG_FILE_\\w+|LO_\\w+|"
                       "PG_TERMINATE_BACKEND|PG_CANCEL_BACKEND|SET_CONFIG|PG_RELOAD_CONF|CURRENT_SETTING|PG_SLEEP\\w*|"
                       "TS_STAT|LOAD_EXTENSION|READFILE|WRITEFILE|EDIT)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = unsafe.match(words); m.hasMatch())
        throw db::RuleError(tr("A report cannot call %1.").arg(m.captured(1)));
    if (!hasValues && words.contains(QLatin1Char('?')))
        throw db::RuleError(tr("Typed SQL holds no ? marks: type the values themselves."));
    // Run from its first word, which is followed by a blank, so that the engine prepares it:
    // a prepared statement is one statement, whatever else the text holds.
    QString runnable = sql.mid(scanned.start);
    const qsizetype keyword = runnable.indexOf(QRegularExpression(QStringLiteral("\\s")));
    if (keyword > 0)
        runnable[keyword] = QLatin1Char(' ');
    return runnable;
}

namespace {

// Reads only, on SQLite: writes switched off, and the users' table out of reach of any
// statement prepared meanwhile.
class SqliteReadOnly {
public:
    explicit SqliteReadOnly(db::Connection& connection)
        : m_connection(connection)
    {
        const QVariant handle = connection.database().driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3* const*>(handle.constData());
        if (!m_handle)
            throw db::RuleError(CustomQuery::tr("A report cannot run on this data."));
        connection.run(QStringLiteral("PRAGMA query_only = ON"));
        sqlite3_set_authorizer(m_handle, &SqliteReadOnly::authorize, nullptr);
    }
    ~SqliteReadOnly()
    {
        sqlite3_set_authorizer(m_handle, nullptr, nullptr);
        // Nothing may leave while an error unwinds; a connection left read-only would refuse
        // the next write loudly.
        try {
            m_connection.run(QStringLiteral("PRAGMA query_only = OFF"));
        } catch (const std::exception&) {
        }
    }
    SqliteReadOnly(const SqliteReadOnly&) = delete;
    SqliteReadOnly& operator=(const SqliteReadOnly&) = delete;

private:
    static int authorize(void*, int action, const char* first, const char*, const char*, const char*)
    {
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ:
            return first && qstricmp(first, "REGS") == 0 ? SQLITE_DENY : SQLITE_OK;
        default:
            return SQLITE_DENY;
        }
    }

    db::Connection& m_connection;
    sqlite3* m_handle = nullptr;
};

} // namespace

std::shared_ptr<report::TableRows> CustomQuery::ReadRows(db::Connection& connection, const CustomQueryText& query)
{
    const QString runnable = RequireSelect(query.sql, !query.params.isEmpty());
    if (connection.backend() == db::Backend::PostgreSQL) {
        if (connection.inTransaction())
            throw db::RuleError(tr("A report cannot run while changes are being saved."));
        db::Transaction transaction(connection);
        connection.run(QStringLiteral("SET TRANSACTION READ ONLY"));
        auto rows = QueryRows(connection, runnable, query.params);
        transaction.rollback();
        return rows;
    }
    const SqliteReadOnly readOnly(connection);
    return QueryRows(connection, runnable, query.params);
}

} // namespace wg
