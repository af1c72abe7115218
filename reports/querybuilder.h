#pragma once

#include "customtemplate.h"
#include "datadictionary.h"

#include <QCoreApplication>

namespace wg {

// What the query builder does to a report's query: tables joined as the dictionary says,
// columns, search fields and order added with names that stay unique.
class QueryBuilder {
    Q_DECLARE_TR_FUNCTIONS(QueryBuilder)
public:
    QueryBuilder(QueryDesign& design, const DataDictionary& dictionary);

    // Adds the table under an alias of its own, joined to the first table already there that
    // the dictionary joins it with; returns the alias.
    QString addTable(const QString& table);
    // Takes the table out with its joins, columns, search fields and order; a table joined
    // through it is joined to another, or the removal is refused.
    void removeTable(const QString& alias);
    // Adds the field as a column named after it (made unique); returns the column's name.
    QString addColumn(const QString& alias, const QString& field);
    void addCriterion(const QString& alias, const QString& field);
    void addSort(const QString& alias, const QString& field, bool descending = false);
    // The table a query alias stands for.
    QString tableOf(const QString& alias) const;

private:
    QueryDesign& m_design;
    const DataDictionary& m_dictionary;
};

} // namespace wg
