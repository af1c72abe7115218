/*
 * Edits a report's QueryDesign in place, through a reference held for the builder's lifetime, and
 * uses the DataDictionary to learn which tables exist and how they join. addTable gives each table
 * a unique alias and a join to a table already in the design. removeTable carries the removal
 * through joins, columns, criteria and order, then joins any table left without one again.
 * addColumn, addCriterion and addSort append entries keyed by table alias, and tableOf maps an
 * alias back to its table name. A request that breaks a rule throws db::RuleError before the
 * design is touched.
 */
#include "querybuilder.h"

#include "platform/db/dberror.h"

namespace wg {

QueryBuilder::QueryBuilder(QueryDesign& design, const DataDictionary& dictionary)
    : m_design(design)
    , m_dictionary(dictionary)
{
}

// Linear search over the design's tables. An unknown alias yields an empty string, which addTable
// uses to tell that an alias is still free.
QString QueryBuilder::tableOf(const QString& alias) const
{
    for (const QueryTable& t : m_design.tables)
        if (t.alias == alias)
            return t.name;
    return {};
}

QString QueryBuilder::addTable(const QString& table)
{
    // The name is matched case-insensitively, but the dictionary's own spelling is what gets
    // stored and joined.
    const auto known = std::find_if(m_dictionary.tables().cbegin(), m_dictionary.tables().cend(),
                                    [&table](const DataDictionary::Table& t) { return t.name.compare(table, Qt::CaseInsensitive) == 0; });
    if (known == m_dictionary.tables().cend())
        throw db::RuleError(tr("Reports cannot read the table %1.").arg(table));
    QString alias = known->name;
    // Example: adding AIRCRAFT when AIRCRAFT and AIRCRAFT2 are already aliases tries AIRCRAFT,
    // then AIRCRAFT2, and settles on AIRCRAFT3.
    for (int n = 2; !tableOf(alias).isEmpty(); ++n)
        alias = known->name + QString::number(n);
    // The new table is not yet in the list, so it cannot join to itself. Only the first earlier
    // table in design order that has a dictionary join is linked, and the new table takes the
    // right side. If no table joins, it is added without a join.
    for (const QueryTable& other : std::as_const(m_design.tables))
        if (const auto join = m_dictionary.joinBetween(other.name, known->name)) {
            m_design.joins << QueryJoin{other.alias, alias, join->outer, join->fields1, join->fields2};
            break;
        }
    m_design.tables << QueryTable{known->name, alias};
    return alias;
}

void QueryBuilder::removeTable(const QString& alias)
{
    // A table joined through this one must have another table to join to, or its rows would
    // multiply every row of the others.
    for (const QueryJoin& j : std::as_const(m_design.joins)) {
        // Only joins where the removed table is the left side matter here; its own join to a
        // parent is dropped below.
        if (j.leftAlias != alias)
            continue;
        const QString dependent = tableOf(j.rightAlias);
        // Any remaining table other than the removed one and the dependent itself will do,
        // provided the dictionary joins it to the dependent; the rejoin loop after the removals
        // picks it.
        const bool rejoins = std::any_of(m_design.tables.cbegin(), m_design.tables.cend(), [&](const QueryTable& t) {
            return t.alias != alias && t.alias != j.rightAlias && m_dictionary.joinBetween(t.name, dependent);
        });
        if (!rejoins)
            throw db::RuleError(tr("%1 is joined to the report through %2: take it out first.")
                                    .arg(m_dictionary.tableAlias(dependent), m_dictionary.tableAlias(tableOf(alias))));
    }
    // Everything keyed by the alias goes with the table, so no column, criterion or sort is left
    // naming a missing alias.
    m_design.tables.removeIf([&](const QueryTable& t) { return t.alias == alias; });
    m_design.joins.removeIf([&](const QueryJoin& j) { return j.leftAlias == alias || j.rightAlias == alias; });
    m_design.columns.removeIf([&](const QueryColumn& c) { return c.tableAlias == alias; });
    m_design.criteria.removeIf([&](const SearchField& f) { return f.table == alias; });
    m_design.order.removeIf([&](const QuerySort& s) { return s.tableAlias == alias; });
    // A table joined through the one taken out is joined again where the dictionary allows,
    // rather than left to multiply every row of the others.
    for (qsizetype i = 1; i < m_design.tables.size(); ++i) {
        // Index 0 is skipped, so the first remaining table stays the root without a join. A table
        // already on the right side of some join keeps that join.
        const QueryTable& table = m_design.tables[i];
        if (std::any_of(m_design.joins.cbegin(), m_design.joins.cend(), [&](const QueryJoin& j) { return j.rightAlias == table.alias; }))
            continue;
        // The first other table in design order that the dictionary joins becomes the new left
        // side. If there is none, the table stays unjoined.
        for (qsizetype k = 0; k < m_design.tables.size(); ++k)
            if (const auto join = k == i ? std::nullopt : m_dictionary.joinBetween(m_design.tables[k].name, table.name)) {
                m_design.joins << QueryJoin{m_design.tables[k].alias, table.alias, join->outer, join->fields1, join->fields2};
                break;
            }
    }
}

QString QueryBuilder::addColumn(const QString& alias, const QString& field)
{
    // Column names are compared case-insensitively. Example: adding Name from alias PILOT when a
    // Name column exists gives PILOT_Name. If that is also taken, Name2, Name3 and so on are
    // tried.
    const auto taken = [this](const QString& name) {
        return std::any_of(m_design.columns.cbegin(), m_design.columns.cend(),
                           [&name](const QueryColumn& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
    };
    QString name = field;
    if (taken(name))
        name = alias + QLatin1Char('_') + field;
    for (int n = 2; taken(name); ++n)
        name = field + QString::number(n);
    m_design.columns << QueryColumn{alias, field, name};
    return name;
}

void QueryBuilder::addCriterion(const QString& alias, const QString& field)
{
    SearchField f;
    f.table = alias;
    f.field = field;
    // A field the dictionary doesn't know is still added, labelled with its own name and searched
    // as text.
    const auto known = m_dictionary.field(tableOf(alias), field);
    f.alias = known ? known->alias : field;
    f.kind = known ? known->searchKind() : SearchKind::Text;
    // The default operator follows the kind: Between for dates, Like for text, and Equal for every
    // other kind.
    f.op = f.kind == SearchKind::Date ? SearchOperator::Between : f.kind == SearchKind::Text ? SearchOperator::Like : SearchOperator::Equal;
    f.autoSearch = true;
    m_design.criteria << f;
}

void QueryBuilder::addSort(const QString& alias, const QString& field, bool descending)
{
    // No duplicate check is made, so the same field can be sorted more than once.
    m_design.order << QuerySort{alias, field, descending};
}

} // namespace wg
