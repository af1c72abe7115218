/*
 * Converts field values between the form the program works with (text, numbers, bools, QDate,
 * QTime, QDateTime, bytes) and the form bound into statements, and reads them back, the same way
 * for both engines. toStorage(FieldType) does the main work. The ValueKind overload maps each kind
 * onto one field type of that kind. fromStorage turns stored text back into dates and times with
 * the digit readers at the top, and normalize shapes input to what a field holds, throwing DbError
 * when a number field gets text that is not a number.
 */
#include "dialect.h"

#include "dberror.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace wg::db {

namespace {
// Stored dates and times are always "yyyy-MM-dd", "HH:mm:ss[.fff]" or both with a
// blank between; these readers are on every row read, so they take digits directly.
int digits(QStringView text, qsizetype from, qsizetype count, bool& ok)
{
    // Reads count decimal digits from position from; a position past the end or a non-digit sets
    // ok to false and returns 0. Callers chain several reads on one ok flag and check it once,
    // because a later read never sets it back to true.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= text.size() || !text[i].isDigit()) {
            ok = false;
            return 0;
        }
        value = value * 10 + text[i].digitValue();
    }
    return value;
}

QDate parseDate(QStringView text)
{
    // Length and the two dashes are checked first; on failure the digit reads still run but cannot
    // turn ok back to true. A month of 13 passes the digit check, and QDate then builds an invalid
    // date.
    bool ok = text.size() >= 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-');
    const int y = digits(text, 0, 4, ok);
    const int m = digits(text, 5, 2, ok);
    const int d = digits(text, 8, 2, ok);
    return ok ? QDate(y, m, d) : QDate();
}

QTime parseTime(QStringView text)
{
    // Hours and minutes are required; seconds are read only when a colon stands at index 5, so
    // "08:15" gives 08:15:00.000.
    bool ok = text.size() >= 5 && text[2] == QLatin1Char(':');
    const int h = digits(text, 0, 2, ok);
    const int m = digits(text, 3, 2, ok);
    int s = 0;
    int ms = 0;
    if (ok && text.size() >= 8 && text[5] == QLatin1Char(':')) {
        s = digits(text, 6, 2, ok);
        if (ok && text.size() > 9 && text[8] == QLatin1Char('.')) {
            // Fractions of any length (PostgreSQL drops trailing zeros, may show microseconds).
            int scale = 100;
            // Each digit gets one tenth of the last weight, and reading stops after three digits:
            // ".25" gives 2*100 + 5*10 = 250 ms, and ".123456" gives 123 ms.
            for (qsizetype i = 9; i < text.size() && text[i].isDigit() && scale > 0; ++i, scale /= 10)
                ms += text[i].digitValue() * scale;
        }
    }
    return ok ? QTime(h, m, s, ms) : QTime();
}

QDateTime parseTimestamp(QStringView text)
{
    const QDate d = parseDate(text);
    if (!d.isValid())
        return {};
    // Index 11 is past "yyyy-MM-dd" and its blank. A missing or unreadable time becomes midnight,
    // so a readable date never yields an invalid stamp.
    const QTime t = text.size() > 11 ? parseTime(text.mid(11)) : QTime(0, 0);
    // Qt::UTC only marks the value as having no zone, so Qt applies no local-time conversion to
    // the wall value.
    return QDateTime(d, t.isValid() ? t : QTime(0, 0), Qt::UTC);
}
} // namespace

// Any field type not listed falls to Number, so integer and other numeric types all take the
// number path.
ValueKind valueKind(FieldType type)
{
    switch (type) {
    case FieldType::Character:
    case FieldType::VarChar:
    case FieldType::Memo:
        return ValueKind::Text;
    case FieldType::Logical:
        return ValueKind::Logical;
    case FieldType::Date:
    case FieldType::CompactDate:
        return ValueKind::Date;
    case FieldType::Time:
        return ValueKind::Time;
    case FieldType::Timestamp:
        return ValueKind::Timestamp;
    case FieldType::Raw:
    case FieldType::Binary:
        return ValueKind::Blob;
    default:
        return ValueKind::Number;
    }
}

QString Dialect::quoteIdent(const QString& name)
{
    QString quoted = name;
    // An embedded double quote is doubled, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Dialect::quoteLiteral(const QString& text)
{
    QString quoted = text;
    // Single quotes are doubled, so it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

namespace {
// Figures are stored as the decimals they stand for: money to the cent, any other figure to
// the millionth (hours and counters in tenths come out exact), so that the binary noise of
// arithmetic (0.8999999999999999, 18.950000000000003) never reaches the data, and a sum of
// stored figures equals the sum of what the screens show. Magnitudes past what a double holds
// to the millionth are left alone.
double storedFigure(FieldType type, double value)
{
    // Example: 0.8999999999999999 * 1e6 rounds to 900000, which gives back 0.9. A CurDouble of
    // 18.950000000000003 * 1e2 rounds to 1895, which gives 18.95. Infinite values, NaN and
    // magnitudes of 1e9 and above pass through unrounded.
    const double scale = type == FieldType::CurDouble ? 1e2 : 1e6;
    if (!std::isfinite(value) || std::fabs(value) >= 1e9)
        return value;
    return std::round(value * scale) / scale;
}
} // namespace

QVariant Dialect::toStorage(FieldType type, const QVariant& value)
{
    // An invalid QVariant and a null one both store as SQL NULL.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (valueKind(type)) {
    case ValueKind::Text: {
        QString text = value.toString();
        // Trailing whitespace is stripped and text that is all blanks becomes NULL, so blank text
        // and NULL are stored alike.
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case ValueKind::Logical:
        return QVariant(value.toBool());
    case ValueKind::Date: {
        // A QDateTime is accepted and gives up its date part, so a stamp can fill a date field.
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? QVariant(d.toString(storageDateFormat())) : QVariant();
    }
    case ValueKind::Time: {
        const QTime t = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        return t.isValid() ? QVariant(t.toString(storageTimeFormat())) : QVariant();
    }
    case ValueKind::Timestamp: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QVariant();
        return QVariant(storageTimestampText(dt));
    }
    case ValueKind::Blob:
        return QVariant(value.toByteArray());
    case ValueKind::Number:
        // Integer types go out as 64-bit. Every other number is rounded by storedFigure.
        if (isIntegerType(type))
            return QVariant(value.toLongLong());
        return QVariant(storedFigure(type, value.toDouble()));
    case ValueKind::Null:
        break;
    }
    return QVariant();
}

QVariant Dialect::toStorage(ValueKind kind, const QVariant& value)
{
    switch (kind) {
    case ValueKind::Text:
        // Memo stands for any text kind here, because the text branch applies no width.
        return toStorage(FieldType::Memo, value);
    case ValueKind::Logical:
        return toStorage(FieldType::Logical, value);
    case ValueKind::Date:
        return toStorage(FieldType::Date, value);
    case ValueKind::Time:
        return toStorage(FieldType::Time, value);
    case ValueKind::Timestamp:
        return toStorage(FieldType::Timestamp, value);
    case ValueKind::Blob:
        return toStorage(FieldType::Binary, value);
    case ValueKind::Number:
        // A value compared with, not stored: as it is.
        return value.isValid() && !value.isNull() ? QVariant(value.toDouble()) : QVariant();
    case ValueKind::Null:
        break;
    }
    return QVariant();
}

QVariant Dialect::fromStorage(FieldType type, const QVariant& raw)
{
    if (!raw.isValid() || raw.isNull())
        return QVariant();
    switch (valueKind(type)) {
    case ValueKind::Text:
        return raw.toString();
    case ValueKind::Logical:
        // An engine that hands logicals back as text uses "t", "1" or "true" for true, and any
        // other text reads as false. Values of other types go through QVariant::toBool.
        if (raw.typeId() == QMetaType::QString)
            return QVariant(raw.toString() == QLatin1String("t") || raw.toString() == QLatin1String("1")
                            || raw.toString() == QLatin1String("true"));
        return QVariant(raw.toBool());
    case ValueKind::Date:
        // Unreadable text gives an invalid QDate, not a null QVariant. The time and timestamp
        // readers below behave the same way.
        return QVariant(parseDate(raw.toString()));
    case ValueKind::Time:
        return QVariant(parseTime(raw.toString()));
    case ValueKind::Timestamp:
        return QVariant(parseTimestamp(raw.toString()));
    case ValueKind::Blob:
        return QVariant(raw.toByteArray());
    case ValueKind::Number:
        if (isIntegerType(type))
            return QVariant(raw.toInt());
        return QVariant(raw.toDouble());
    case ValueKind::Null:
        break;
    }
    return QVariant();
}

QString Dialect::trim(const QString& sql, const char* which) const
{
    // Wraps the expression in the named SQL function: trim("X", "RTRIM") gives RTRIM(X).
    return QStringLiteral("%1(%2)").arg(QLatin1String(which), sql);
}

QVariant Dialect::normalize(const FieldDef& def, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (valueKind(def.type)) {
    case ValueKind::Text: {
        QString text = value.toString();
        // Memo text is never cut, and a length of 0 or less means no width. The cut comes before
        // blanks are stripped, so "abc  " in a field of width 4 becomes "abc " and then "abc".
        if (def.type != FieldType::Memo && def.length > 0 && text.size() > def.length)
            text.truncate(def.length);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case ValueKind::Logical:
        if (value.typeId() == QMetaType::QString) {
            // Text counts as true when, trimmed and upper-cased, it starts with T or Y or equals
            // "1". So "yes" and " true" give true, and "no" and "0" give false.
            const QString t = value.toString().trimmed().toUpper();
            return QVariant(t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y')) || t == QLatin1String("1"));
        }
        return QVariant(value.toBool());
    case ValueKind::Number: {
        bool ok = false;
        if (isIntegerType(def.type)) {
            // Integer input is read as a double so that "2.5" is accepted. It is then rounded half
            // away from zero: "2.5" gives 3, "-2.5" gives -3.
            const double d = value.toDouble(&ok);
            if (!ok)
                throw DbError(ErrorCode::General, QStringLiteral("'%1' is not a valid integer value for field %2")
                                                      .arg(value.toString(), def.name));
            return QVariant(int(std::llround(d)));
        }
        const double d = value.toDouble(&ok);
        // Text that does not convert throws instead of storing 0.
        if (!ok)
            throw DbError(ErrorCode::General,
                          QStringLiteral("'%1' is not a valid number for field %2").arg(value.toString(), def.name));
        return QVariant(d);
    }
    case ValueKind::Date: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ValueKind::Time: {
        const QTime t = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case ValueKind::Timestamp: {
        // A plain QDate becomes a stamp at midnight of that day.
        QDateTime dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        if (!dt.isValid())
            return QVariant();
        // Wall values, kept without a zone: the store never converts them.
        return QVariant(QDateTime(dt.date(), dt.time(), Qt::UTC));
    }
    case ValueKind::Blob:
        return QVariant(value.toByteArray());
    case ValueKind::Null:
        break;
    }
    return QVariant();
}

} // namespace wg::db
