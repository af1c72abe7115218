#pragma once

// Helpers shared by the table object's source files: table.cpp (state, view and
// fields), tablereader.cpp (keyset reads, the read-ahead page, moves) and
// tablewriter.cpp (edits, posts, deletes and their locks).

#include <QList>
#include <QStringList>
#include <optional>

namespace wg::db::tableparts {

constexpr int kMaxPageSize = 4096;

template <typename Row>
std::optional<Row> firstOf(const QList<Row>& rows)
{
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.front());
}

inline QString joinAnd(const QStringList& conditions)
{
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

inline QStringList splitFieldList(const QString& text)
{
    QStringList names;
    for (const QString& n : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    return names;
}

} // namespace wg::db::tableparts
