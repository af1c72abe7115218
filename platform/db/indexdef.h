#pragma once

#include <QFlags>
#include <QList>
#include <QString>

namespace wg::db {

enum class IndexOption { Compound = 1, Custom = 2, Descending = 4, Unique = 8 };
Q_DECLARE_FLAGS(IndexOptions, IndexOption)

// One index tag with its original key expression, e.g. "LOG_NO;LEG" or
// "UPPER(LAST_NAME)", and its optional condition.
struct IndexDef {
    QString tag;
    QString expression;
    QString condition;
    IndexOptions options;

    bool isUnique() const { return options.testFlag(IndexOption::Unique); }
    bool isDescending() const { return options.testFlag(IndexOption::Descending); }

    // "tag,expression,condition,[OPTIONS]", options in the order COMPOUND, CUSTOM,
    // DESCENDING, UNIQUE.
    QString description(bool withKeyword = false) const;

    friend bool operator==(const IndexDef& a, const IndexDef& b)
    {
        return a.tag == b.tag && a.expression == b.expression && a.condition == b.condition
            && a.options == b.options;
    }
};

// Parses "tag,expression,condition,[options]"; options are read from between the first
// "[" and the first "]" and matched without regard to case.
IndexDef parseIndexDef(const QString& text);

// The key segments of an expression: "LOG_NO;LEG" -> {"LOG_NO", "LEG"}.
QStringList keySegments(const QString& expression);

} // namespace wg::db

Q_DECLARE_OPERATORS_FOR_FLAGS(wg::db::IndexOptions)
