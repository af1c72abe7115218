#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace wg::db {

// The structure file's field types, named by their type words.
enum class FieldType {
    Logical,
    Numeric,
    Date,
    Character,
    Memo,
    VarChar,
    CompactDate,
    Double,
    Integer,
    ShortInt,
    Time,
    Timestamp,
    AutoInc,
    Raw,
    Binary,
    CurDouble,
};

QString typeWord(FieldType type);
std::optional<FieldType> fieldTypeFromWord(const QString& word);

bool isTextType(FieldType type);
bool isIntegerType(FieldType type);
bool isFloatType(FieldType type);
inline bool isNumericType(FieldType type) { return isIntegerType(type) || isFloatType(type); }
bool isBlobType(FieldType type);

// One field as the structure file writes it: "name,TYPE,length,decimals;".
struct FieldDef {
    QString name;
    FieldType type = FieldType::Character;
    int length = 0;
    int decimals = 0;

    // Types of a fixed storage size report that size, whatever was asked, as the
    // original engine does (4 for dates and integers, 8 for doubles and time stamps).
    FieldDef normalized() const;
    QString description(bool withKeyword = false) const;

    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

// Parses one "name,TYPE,length,decimals;" item or a whole joined list of them.
// Throws DbError(BadExpression) on malformed text.
FieldDef parseFieldDef(const QString& text);
QList<FieldDef> parseFieldList(const QString& text);
QString describeFieldList(const QList<FieldDef>& fields);

} // namespace wg::db
