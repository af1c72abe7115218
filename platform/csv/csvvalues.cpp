/*
 * Converts between field values and CSV cell text. cellText chooses a layout by the field type's
 * value kind. cellValue parses the other way, throwing ValueError with a translated reason, and
 * checks text against the field's width. Dates and times are read by fixed-position digit checks,
 * so only the exact layouts are accepted.
 */
#include "csvvalues.h"

#include "platform/db/dialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>

namespace wg::csv {

using db::FieldType;
using db::ValueKind;

namespace {
QString tr(const char* text) { return QCoreApplication::translate("CsvValues", text); }

// Digits at [from, from + count) of the text as a number; -1 when any is not a digit.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    // Only ASCII digits count. Callers ask for at most four places, so the value cannot overflow.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

QString twoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

QString dateText(const QDate& date) { return date.toString(Qt::ISODate); }

QString timeText(const QTime& time)
{
    QString text = twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':')
                   + twoDigits(time.second());
    if (time.msec())
        text += QLatin1Char('.') + QString::number(time.msec()).rightJustified(3, QLatin1Char('0'));
    return text;
}

// YYYY-MM-DD; invalid otherwise.
QDate parseDate(QStringView text)
{
    // The text must be exactly ten characters with dashes at 4 and 7. QDate then leaves impossible
    // months and days invalid.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day);
}

// HH:MM, HH:MM:SS or HH:MM:SS.z to .zzz; invalid otherwise.
QTime parseTime(QStringView text)
{
    if (text.size() < 5 || text[2] != u':')
        return {};
    const int hour = digits(text, 0, 2), minute = digits(text, 3, 2);
    int second = 0;
    int msec = 0;
    if (text.size() > 5) {
        // Lengths 6 and 7 fail here, as does anything but a colon at 5.
        if (text.size() < 8 || text[5] != u':' || (second = digits(text, 6, 2)) < 0)
            return {};
        if (text.size() > 8) {
            // "12:30:00.5" has 10 characters, so it has one decimal place.
            const qsizetype places = text.size() - 9;
            if (text[8] != u'.' || places < 1 || places > 3 || (msec = digits(text, 9, places)) < 0)
                return {};
            // The fraction is scaled to milliseconds: ".5" becomes 500, ".05" becomes 50 and
            // ".123" stays 123.
            for (qsizetype i = places; i < 3; ++i)
                msec *= 10;
        }
    }
    // QTime::isValid refuses hours past 23 and minutes or seconds past 59.
    if (hour < 0 || minute < 0 || !QTime::isValid(hour, minute, second, msec))
        return {};
    return QTime(hour, minute, second, msec);
}

QVariant parseNumber(const db::FieldDef& field, const QString& text)
{
    // The C locale reads a point as the decimal mark whatever the system locale.
    const QLocale c = QLocale::c();
    bool ok = false;
    if (db::isIntegerType(field.type)) {
        const qlonglong n = c.toLongLong(text, &ok);
        if (!ok)
            throw ValueError(tr("'%1' is not a whole number").arg(text));
        const bool shortInt = field.type == FieldType::ShortInt;
        // ShortInt takes the 16-bit range and every other integer type the 32-bit one, so 40000
        // passes only the latter.
        const qlonglong low = shortInt ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
        const qlonglong high = shortInt ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        if (n < low || n > high)
            throw ValueError(tr("%1 is outside %2 to %3").arg(text).arg(low).arg(high));
        return QVariant(int(n));
    }
    const double d = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(d))
        throw ValueError(tr("'%1' is not a number (write it with a point, without separators)").arg(text));
    return QVariant(d);
}
} // namespace

QString cellText(FieldType type, const QVariant& value)
{
    // A null or invalid value gives an empty cell, which cellValue reads back as null.
    if (!value.isValid() || value.isNull())
        return {};
    switch (db::valueKind(type)) {
    case ValueKind::Logical:
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case ValueKind::Number:
        if (db::isIntegerType(type))
            return QString::number(value.toLongLong());
        // The shortest form uses the fewest digits that read back to the same double, so 0.1 is
        // written rather than a long expansion.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ValueKind::Date:
        return dateText(value.toDate());
    case ValueKind::Time:
        return timeText(value.toTime());
    case ValueKind::Timestamp: {
        const QDateTime moment = value.toDateTime();
        return dateText(moment.date()) + QLatin1Char(' ') + timeText(moment.time());
    }
    case ValueKind::Blob:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case ValueKind::Text:
    case ValueKind::Null:
        break;
    }
    return value.toString();
}

QVariant cellValue(const db::FieldDef& field, const QString& text)
{
    // This is checked before the kind, so an empty cell is null for every type. A cell of spaces
    // is not empty and reaches the parsers.
    if (text.isEmpty())
        return {};
    switch (db::valueKind(field.type)) {
    case ValueKind::Logical: {
        // Case and surrounding spaces are ignored: " TRUE " gives true, while "yes" is refused.
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("y") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("f") || t == QLatin1String("false") || t == QLatin1String("n") || t == QLatin1String("0"))
            return false;
        throw ValueError(tr("'%1' is not a logical value (T or F)").arg(text));
    }
    case ValueKind::Number:
        return parseNumber(field, text.trimmed());
    case ValueKind::Date: {
        const QDate date = parseDate(text.trimmed());
        if (!date.isValid())
            throw ValueError(tr("'%1' is not a date (YYYY-MM-DD)").arg(text));
        return date;
    }
    case ValueKind::Time: {
        const QTime time = parseTime(text.trimmed());
        if (!time.isValid())
            throw ValueError(tr("'%1' is not a time (HH:MM or HH:MM:SS)").arg(text));
        return time;
    }
    case ValueKind::Timestamp: {
        const QString t = text.trimmed();
        // The text splits at the first space, date before and time after. A lone "12:30" has no
        // space and is refused.
        const qsizetype space = t.indexOf(QLatin1Char(' '));
        const QDate date = space < 0 ? QDate() : parseDate(QStringView(t).left(space));
        const QTime time = space < 0 ? QTime() : parseTime(QStringView(t).mid(space + 1));
        if (!date.isValid() || !time.isValid())
            throw ValueError(tr("'%1' is not a time stamp (YYYY-MM-DD HH:MM:SS)").arg(text));
        // The parsed stamp is taken as UTC.
        return QDateTime(date, time, Qt::UTC);
    }
    case ValueKind::Blob: {
        // Decoding is strict: any character outside the base64 alphabet refuses the cell instead
        // of being skipped.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw ValueError(tr("the value is not base64"));
        return *decoded;
    }
    case ValueKind::Text:
    case ValueKind::Null:
        break;
    }
    // Trailing whitespace does not count toward the width but stays in the returned text, so "abc
    // " fits a field of length 3.
    qsizetype used = text.size();
    while (used > 0 && text.at(used - 1).isSpace())
        --used;
    // Memo fields and fields without a positive length have no width check.
    if (field.type != FieldType::Memo && field.length > 0 && used > field.length)
        throw ValueError(tr("the value is %1 characters long, the field holds %2").arg(used).arg(field.length));
    return text;
}

} // namespace wg::csv
