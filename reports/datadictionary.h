#pragma once

#include "searchcriteria.h"

#include <QList>
#include <QString>
#include <optional>

namespace wg {

struct DictionaryField {
    QString table;
    QString field;
    QString alias;
    QString dataType; // String, Memo, Date, DateTime, Time, Boolean, Integer, Float, Currency, Blob
    bool selectable = true;
    bool searchable = true;
    bool sortable = true;

    // How a search narrows the field.
    SearchKind searchKind() const;
};

struct DictionaryJoin {
    QString table1;
    QString table2;
    bool outer = true;
    QStringList fields1;
    QStringList fields2;
};

// The friendly names of the tables and fields the custom reports may use, and the joins
// between them, shipped in the program folder (TABLE, FIELD and JOIN).
class DataDictionary {
public:
    // Throws db::DbError when the dictionary files cannot be read.
    static DataDictionary Read(const QString& programFolder);

    struct Table {
        QString name;
        QString alias;
    };
    const QList<Table>& tables() const { return m_tables; }
    QList<DictionaryField> fields(const QString& table) const;
    std::optional<DictionaryField> field(const QString& table, const QString& field) const;
    QString tableAlias(const QString& table) const;
    // The join of the two tables, turned round when the dictionary holds it the other way.
    std::optional<DictionaryJoin> joinBetween(const QString& from, const QString& to) const;

private:
    QList<Table> m_tables;
    QList<DictionaryField> m_fields;
    QList<DictionaryJoin> m_joins;
};

} // namespace wg
