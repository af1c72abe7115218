#include "customquery.h"

#include "reportrows.h"
#include "datacore/options.h"
#include "datacore/commonroutines.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/dialect.h"
#include "platform/db/expression.h"

#include <QRegularExpression>
#include <QScopeGuard>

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
        params << (f.expression.trimmed().endsWith(QLatin1Char('%')) ? f.expression.trimmed() : f.expression.trimmed() + QLatin1Char('%'));
        return QStringLiteral("UPPER(%1) %2 UPPER(?)").arg(column, f.op == SearchOperator::Like ? QStringLiteral("LIKE") : QStringLiteral("NOT LIKE"));
    case SearchOperator::Between:
    case SearchOperator::NotBetween:
        pair();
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
    for (const QueryTable& t : design.tables.mid(1)) {
        const auto join = std::find_if(design.joins.cbegin(), design.joins.cend(), [&](const QueryJoin& j) {
            return j.rightAlias == t.alias && joined.contains(j.leftAlias);
        });
        if (join == design.joins.cend()) {
            text += QStringLiteral("\nCROSS JOIN %1 %2").arg(t.name, t.alias);
        } else {
            QStringList on;
            for (qsizetype i = 0; i < join->leftFields.size(); ++i)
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

void CustomQuery::RequireSelect(const QString& sql)
{
    // Comments and string literals out of the way, one statement must remain, and it reads.
    static const QRegularExpression noise(QStringLiteral("--[^\\n]*|/\\*.*?\\*/|'(?:[^']|'')*'"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString bare = QString(sql).replace(noise, QStringLiteral(" ")).trimmed();
    while (bare.endsWith(QLatin1Char(';')))
        bare = bare.chopped(1).trimmed();
    static const QRegularExpression reading(QStringLiteral("^(SELECT|WITH)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (bare.contains(QLatin1Char(';')) || !reading.match(bare).hasMatch())
        throw db::RuleError(tr("Only a single SELECT query can be run: a report reads the data and never changes it."));
    // The users' table holds their password hashes: no report reads it, quoted or not.
    static const QRegularExpression users(QStringLiteral("(^|[^A-Za-z0-9_$])\"?REGS\"?($|[^A-Za-z0-9_$])"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (users.match(bare).hasMatch())
        throw db::RuleError(tr("The users' table cannot be read by a report."));
}

std::shared_ptr<report::TableRows> CustomQuery::ReadRows(db::Connection& connection, const CustomQueryText& query)
{
    RequireSelect(query.sql);
    if (connection.backend() == db::Backend::PostgreSQL) {
        if (connection.inTransaction())
            throw db::RuleError(tr("A report cannot run while changes are being saved."));
        db::Transaction transaction(connection);
        connection.run(QStringLiteral("SET TRANSACTION READ ONLY"));
        auto rows = QueryRows(connection, query.sql, query.params);
        transaction.rollback();
        return rows;
    }
    connection.run(QStringLiteral("PRAGMA query_only = ON"));
    const auto writable = qScopeGuard([&connection] {
        // Nothing may leave the guard while an error unwinds; a connection left read-only
        // would refuse the next write loudly.
        try {
            connection.run(QStringLiteral("PRAGMA query_only = OFF"));
        } catch (const std::exception&) {
        }
    });
    return QueryRows(connection, query.sql, query.params);
}

} // namespace wg
