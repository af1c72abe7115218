#pragma once

#include "dialect.h"
#include "fielddef.h"

#include <QList>
#include <QVariantList>

namespace wg::db {

// A piece of SQL with its positional "?" parameters.
struct SqlExpr {
    QString sql;
    QVariantList params;
    ValueKind kind = ValueKind::Null;
    // Index key expressions the condition holds to one value (a field = a value,
    // joined by AND), so an order need not sort on them.
    QStringList fixedKeys = {};
};

// Translates the original expression language (filters, index keys, conditions)
// into SQL for one table's fields. Literals from the text are bound as parameters,
// so no value inside the text can change what the statement does.
//
// Language: comparisons (= == <> != # < <= > >=), AND/OR/NOT (also .AND. .OR. .NOT.),
// parentheses, 'quoted' or "quoted" strings (a doubled quote stands for itself),
// numbers, TRUE/FALSE/NULL (.T./.F.), field names of any letter case, + and -,
// and the functions UPPER, LOWER, TRIM, RTRIM, LTRIM, ALLTRIM, VAL, DTOS, CTOD, CTOTS.
// Strings compared with a date or time stamp are read in the session date format.
class ExpressionTranslator {
public:
    ExpressionTranslator(const Dialect& dialect, const QList<FieldDef>& fields, const QString& sessionDateFormat);

    // A filter or condition; throws DbError(BadExpression) with the reason.
    SqlExpr condition(const QString& text) const;
    // The same, with literals written into the SQL (for index definitions, which take
    // no parameters). Use only for texts that come from the structure file.
    SqlExpr inlineCondition(const QString& text) const;
    // One key segment of an index expression, NULL replaced by the lowest key of its kind.
    SqlExpr keySegment(const QString& segmentText) const;

private:
    SqlExpr translate(const QString& text, bool inlineLiterals, bool asCondition) const;

    const Dialect& m_dialect;
    const QList<FieldDef>& m_fields;
    QString m_dateFormat;
};

// A string literal of the expression language holding exactly the given text.
QString quoteFilterString(const QString& value);
// "Field = 'value'" with the value quoted.
QString filterEquals(const QString& fieldName, const QString& value);
// The session date format ("MM/DD/CCYY") as a Qt date format ("MM/dd/yyyy").
QString qtDateFormat(const QString& sessionDateFormat);

} // namespace wg::db
