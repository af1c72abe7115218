/*
 * Turns a query design into one SELECT with bound values and runs it read-only for custom reports.
 * Build passes typed SQL through unchanged, or assembles columns, joins, active search criteria
 * and sort order. For each criterion, condition and searchValue produce a clause and append its
 * values in the order of its ? marks. ReadRows passes the text through the shipped SQL check,
 * opens a read-only session within the workstation's limits, and reads on a worker thread through
 * readWithProgress; readRefusal turns engine errors into rule errors a user can read.
 * RequireSelect and RequireRunnable apply the same check without reading.
 */
#include "customquery.h"

#include "reportquerylimits.h"
#include "reportrows.h"
#include "reportsqlcheck.h"
#include "datacore/commonroutines.h"
#include "datacore/options.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/dialect.h"
#include "platform/db/expression.h"
#include "platform/db/readonlysession.h"
#include "platform/dialogs/dialogs.h"

#include <chrono>
#include <future>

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
        // The program's own date format is tried first, then ISO; the value is bound as ISO text
        // whichever format was typed.
        QDate date = QDate::fromString(value, db::qtDateFormat(AdsDateFormat(Options().DateFmt)));
        if (!date.isValid())
            date = QDate::fromString(value, Qt::ISODate);
        if (!date.isValid())
            throw db::RuleError(CustomQuery::tr("%1: \"%2\" is not a date.").arg(f.alias, value));
        return date.toString(Qt::ISODate);
    }
    case SearchKind::Logical:
        // Only "True", in any letter case, gives true; any other text, blank included, gives false
        // rather than an error.
        return value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    case SearchKind::Text:
        break;
    }
    return value;
}

// Returns one clause whose ? marks match, in order, the values it appends to params; Build depends
// on that order because all criteria share one list.
QString condition(const SearchField& f, QVariantList& params)
{
    const QString column = columnOf(f.table, f.field);
    const auto compare = [&](const char* op) {
        params << searchValue(f, f.expression);
        return QStringLiteral("%1 %2 ?").arg(column, QLatin1String(op));
    };
    const auto pair = [&] {
        const QStringList parts = f.expression.split(QLatin1Char(','));
        // Exactly one comma is needed: "10,20" gives two values, while "10" or "10,20,30" is
        // refused.
        if (parts.size() != 2)
            throw db::RuleError(CustomQuery::tr("%1: a range needs a first and a last value.").arg(f.alias));
        params << searchValue(f, parts[0]) << searchValue(f, parts[1]);
    };
    const auto list = [&] {
        QStringList marks;
        // Empty items are skipped, so "A,,B" binds two values and gives "?, ?".
        for (const QString& item : f.expression.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            params << searchValue(f, item);
            marks << QStringLiteral("?");
        }
        if (marks.isEmpty())
            throw db::RuleError(CustomQuery::tr("%1: the list is empty.").arg(f.alias));
        return marks.join(QStringLiteral(", "));
    };
    // For text an empty string counts as blank too, so Blank and NotBlank treat '' like NULL.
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
            // The pattern bypasses searchValue, so it is bound as text for any field kind. "Smi"
            // becomes "Smi%", and a typed trailing % is not doubled.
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
    // Typed SQL wins over everything the builder holds and carries no bound values.
    if (!design.sql.trimmed().isEmpty())
        return {design.sql, {}};
    if (design.tables.isEmpty())
        throw db::RuleError(tr("The report's query has no table."));
    QStringList columns;
    for (const QueryColumn& c : design.columns)
        // Quoted: a column may be named like a keyword (From, To, Zone).
        columns << QStringLiteral("%1 AS \"%2\"").arg(columnOf(c.tableAlias, c.field), c.name);
    // With no chosen columns every column is selected; the first table starts the FROM clause
    // under its alias.
    QString text = QStringLiteral("SELECT %1\nFROM %2 %3")
                       .arg(columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", ")),
                            design.tables[0].name, design.tables[0].alias);
    QStringList joined{design.tables[0].alias};
    QList<QueryTable> pending = design.tables.mid(1);
    while (!pending.isEmpty()) {
        // The next table that a join ties to one already there, whichever side each is on;
        // a table that none ties comes last, crossed with the rest.
        QList<QueryJoin>::const_iterator join = design.joins.cend();
        // next is overwritten on every pass of the search, so it is reset to 0 when no join was
        // found.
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
            // Fields pair up by position, right side first; when the two lists differ in length,
            // the extra fields are ignored.
            for (qsizetype i = 0; i < std::min(join->leftFields.size(), join->rightFields.size()); ++i)
                on << QStringLiteral("%1 = %2").arg(columnOf(join->rightAlias, join->rightFields[i]),
                                                   columnOf(join->leftAlias, join->leftFields[i]));
            // An outer join becomes a LEFT JOIN, so rows of the tables already joined stay when
            // the new table has no match.
            text += QStringLiteral("\n%1 JOIN %2 %3 ON %4")
                        .arg(join->outer ? QStringLiteral("LEFT") : QStringLiteral("INNER"), t.name, t.alias,
                             on.join(QStringLiteral(" AND ")));
        }
        joined << t.alias;
    }
    CustomQueryText query;
    QStringList conditions;
    // Inactive criteria add neither a clause nor a value. Each active one is parenthesised so its
    // OR or NOT stays inside.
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

QString readRefusal(const db::ReadError& e, const ReportQueryLimits& limits)
{
    switch (e.kind()) {
    case db::ReadError::Kind::Refused:
        return CustomQuery::tr("The data refused the query: a report can only read the tables of the data dictionary.");
    case db::ReadError::Kind::TimedOut:
        return CustomQuery::tr("The query ran longer than %1 seconds, the time limit of a report query, and was stopped.")
            .arg(limits.timeoutSeconds);
    case db::ReadError::Kind::Cancelled:
        return CustomQuery::tr("The query was cancelled.");
    case db::ReadError::Kind::Failed:
        break;
    }
    // For a plain failure, only the first line of the engine's detail is shown, ending with a full
    // stop.
    QString reason = e.detail().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return CustomQuery::tr("The query could not run: %1").arg(reason);
}

// Runs the read on a thread of its own while this one keeps the progress window (and the
// program) answering; Abort there cancels the query on the engine.
db::ReadResult readWithProgress(db::ReadOnlySession& session, const QString& sql, const QVariantList& params)
{
    // The lambda captures by reference; every path below waits for the future before these locals
    // go away.
    auto future = std::async(std::launch::async, [&] { return session.run(sql, params); });
    // A read that finishes within 200 ms returns without the progress window ever showing.
    if (future.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready)
        return future.get();
    dialogs().showWorking(CustomQuery::tr("Custom Report"), CustomQuery::tr("Reading the report's rows..."), false,
                          Dialogs::Animation::Search, true);
    bool cancelled = false;
    // Events are pumped every 50 ms so the window repaints and its Abort registers. The cancel is
    // sent at most once, and the loop still waits for the read to end.
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!cancelled && dialogs().workingCancelled()) {
            cancelled = true;
            session.cancel();
        }
    }
    dialogs().hideWorking();
    // get also rethrows a db::ReadError raised by run, and ReadRows turns it into a rule error.
    return future.get();
}

} // namespace

QString CustomQuery::RequireSelect(const QString& sql, qsizetype values)
{
    return ReportSqlCheck::Shipped().require(sql, values);
}

void CustomQuery::RequireRunnable(const QueryDesign& design)
{
    // Empty SQL together with no table means there is nothing to check; otherwise Build throws the
    // same rule errors a run would.
    if (design.sql.trimmed().isEmpty() && design.tables.isEmpty())
        return; // a template still being designed: nothing to run yet
    const CustomQueryText query = Build(design);
    RequireSelect(query.sql, query.params.size());
}

std::shared_ptr<report::TableRows> CustomQuery::ReadRows(db::Connection& connection, const CustomQueryText& query, bool* truncated)
{
    const ReportSqlCheck& check = ReportSqlCheck::Shipped();
    // The text that runs is what the check returns, not query.sql as given.
    const QString runnable = check.require(query.sql, query.params.size());
    const ReportQueryLimits limits = ReportQueryLimits::Load();
    // The session is limited to the tables the check lets a report read, with the time and row
    // limits loaded for this workstation.
    db::ReadOnlySession session(connection, limits.readLimits(check.readableTables()));
    db::ReadResult result;
    try {
        result = readWithProgress(session, runnable, query.params);
    } catch (const db::ReadError& e) {
        throw db::RuleError(readRefusal(e, limits));
    }
    // truncated may be null when the caller does not need it.
    if (truncated)
        *truncated = result.truncated;
    return ReportRows(result.columns, result.rows);
}

} // namespace wg
