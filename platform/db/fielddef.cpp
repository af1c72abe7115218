/*
 * Maps field types to and from their type words and fixed storage sizes, and reads and writes the
 * "name,TYPE,length,decimals;" text of the structure file. One table pairs each type with its word
 * and fixed length, and typeWord, fieldTypeFromWord and normalized all search it. parseFieldList
 * splits text on semicolons and hands each item to parseFieldDef, which throws
 * DbError(BadExpression) on bad text. describeFieldList joins descriptions back into the same
 * shape.
 */
#include "fielddef.h"

#include "dberror.h"

#include <array>

namespace wg::db {

namespace {
struct TypeInfo {
    FieldType type;
    const char* word;
    int fixedLength; // 0: the definition's length holds
};

// Holds one entry per enumerator; every lookup is a linear scan in this order.
constexpr std::array<TypeInfo, 16> kTypes{{
    {FieldType::Logical, "LOGICAL", 1},
    {FieldType::Numeric, "NUMERIC", 0},
    {FieldType::Date, "DATE", 4},
    {FieldType::Character, "CHARACTER", 0},
    {FieldType::Memo, "MEMO", 9},
    {FieldType::VarChar, "VARCHAR", 0},
    {FieldType::CompactDate, "COMPACTDATE", 3},
    {FieldType::Double, "DOUBLE", 8},
    {FieldType::Integer, "INTEGER", 4},
    {FieldType::ShortInt, "SHORTINT", 2},
    {FieldType::Time, "TIME", 4},
    {FieldType::Timestamp, "TIMESTAMP", 8},
    {FieldType::AutoInc, "AUTOINC", 4},
    {FieldType::Raw, "RAW", 0},
    {FieldType::Binary, "BINARY", 9},
    {FieldType::CurDouble, "CURDOUBLE", 8},
}};

const TypeInfo& info(FieldType type)
{
    for (const auto& t : kTypes)
        if (t.type == type)
            return t;
    // Falls back to entry 3, CHARACTER. This is reached only for a value outside the enumerators,
    // since every type is listed.
    return kTypes[3];
}

int parseNumber(const QString& text, const QString& item)
{
    bool ok = false;
    // Surrounding blanks are allowed. Empty text, non-digits or a negative number throw, and the
    // error reports the whole item rather than just the number.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        throw DbError(ErrorCode::BadExpression, QStringLiteral("Invalid field definition \"%1\"").arg(item));
    return value;
}
} // namespace

QString typeWord(FieldType type) { return QString::fromLatin1(info(type).word); }

std::optional<FieldType> fieldTypeFromWord(const QString& word)
{
    // Matching ignores surrounding blanks and letter case, so " date " gives Date.
    const QString upper = word.trimmed().toUpper();
    for (const auto& t : kTypes)
        if (upper == QLatin1String(t.word))
            return t.type;
    return std::nullopt;
}

bool isTextType(FieldType type)
{
    return type == FieldType::Character || type == FieldType::VarChar || type == FieldType::Memo;
}

bool isIntegerType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::ShortInt || type == FieldType::AutoInc;
}

bool isFloatType(FieldType type)
{
    return type == FieldType::Double || type == FieldType::CurDouble || type == FieldType::Numeric;
}

bool isBlobType(FieldType type) { return type == FieldType::Raw || type == FieldType::Binary; }

FieldDef FieldDef::normalized() const
{
    FieldDef result = *this;
    // Only the length is replaced, and only for fixed-size types: a DATE defined with length 10
    // reports 4. Types with 0 in the table keep the requested length.
    if (const int fixed = info(type).fixedLength)
        result.length = fixed;
    // Decimals survive only for DOUBLE, CURDOUBLE and NUMERIC.
    if (!isFloatType(type))
        result.decimals = 0;
    return result;
}

QString FieldDef::description(bool withKeyword) const
{
    // Writes the name, type word, length and decimals unchanged and ends with ";", so descriptions
    // can be concatenated and read back by parseFieldList.
    const QString text = QStringLiteral("%1,%2,%3,%4;").arg(name, typeWord(type)).arg(length).arg(decimals);
    return withKeyword ? QStringLiteral("FIELD ") + text : text;
}

FieldDef parseFieldDef(const QString& text)
{
    QString item = text.trimmed();
    // One trailing semicolon is dropped, so an item parses the same with or without it.
    if (item.endsWith(QLatin1Char(';')))
        item.chop(1);
    const QStringList parts = item.split(QLatin1Char(','));
    // Exactly four comma-separated parts are needed, so "A,CHARACTER,10" or an item with an extra
    // comma throws.
    if (parts.size() != 4 || parts[0].trimmed().isEmpty())
        throw DbError(ErrorCode::BadExpression, QStringLiteral("Invalid field definition \"%1\"").arg(text));
    const auto type = fieldTypeFromWord(parts[1]);
    if (!type)
        throw DbError(ErrorCode::BadExpression, QStringLiteral("Unknown field type \"%1\"").arg(parts[1]));
    FieldDef def;
    def.name = parts[0].trimmed();
    def.type = *type;
    def.length = parseNumber(parts[2], text);
    def.decimals = parseNumber(parts[3], text);
    // Only CHARACTER, VARCHAR and RAW require a non-zero length. Other types without a fixed size,
    // such as NUMERIC, may keep 0.
    if ((def.type == FieldType::Character || def.type == FieldType::VarChar || def.type == FieldType::Raw)
        && def.length == 0)
        throw DbError(ErrorCode::BadExpression, QStringLiteral("Field %1 needs a length").arg(def.name));
    return def;
}

QList<FieldDef> parseFieldList(const QString& text)
{
    QList<FieldDef> fields;
    // Empty and blank-only pieces are skipped, so "A,DATE,4,0;;B,DATE,4,0;" gives two fields.
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!item.trimmed().isEmpty())
            fields.append(parseFieldDef(item));
    }
    return fields;
}

QString describeFieldList(const QList<FieldDef>& fields)
{
    QString text;
    for (const auto& f : fields)
        text += f.description();
    return text;
}

} // namespace wg::db
