#include "csvvalues.h"

#include "platform/db/dialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace wg::csv {

using db::FieldType;
using db::ValueKind;

namespace {
QString tr(const char* text) { return QCoreApplication::translate("CsvValues", text); }

QString timeText(const QTime& time)
{
    return time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

QDate parseDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QTime parseTime(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QString fraction = m.captured(4).leftJustified(3, QLatin1Char('0'));
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), fraction.toInt());
}

QVariant parseNumber(const db::FieldDef& field, const QString& text)
{
    const QLocale c = QLocale::c();
    bool ok = false;
    if (db::isIntegerType(field.type)) {
        const qlonglong n = c.toLongLong(text, &ok);
        if (!ok)
            throw ValueError(tr("'%1' is not a whole number").arg(text));
        const bool shortInt = field.type == FieldType::ShortInt;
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
    if (!value.isValid() || value.isNull())
        return {};
    switch (db::valueKind(type)) {
    case ValueKind::Logical:
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case ValueKind::Number:
        if (db::isIntegerType(type))
            return QString::number(value.toLongLong());
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ValueKind::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case ValueKind::Time:
        return timeText(value.toTime());
    case ValueKind::Timestamp: {
        const QDateTime moment = value.toDateTime();
        return moment.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + timeText(moment.time());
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
    if (text.isEmpty())
        return {};
    switch (db::valueKind(field.type)) {
    case ValueKind::Logical: {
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
        const qsizetype space = t.indexOf(QLatin1Char(' '));
        const QDate date = parseDate(t.left(space));
        const QTime time = space < 0 ? QTime() : parseTime(t.mid(space + 1));
        if (!date.isValid() || !time.isValid())
            throw ValueError(tr("'%1' is not a time stamp (YYYY-MM-DD HH:MM:SS)").arg(text));
        return QDateTime(date, time, Qt::UTC);
    }
    case ValueKind::Blob: {
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw ValueError(tr("the value is not base64"));
        return *decoded;
    }
    case ValueKind::Text:
    case ValueKind::Null:
        break;
    }
    qsizetype used = text.size();
    while (used > 0 && text.at(used - 1).isSpace())
        --used;
    if (field.type != FieldType::Memo && field.length > 0 && used > field.length)
        throw ValueError(tr("the value is %1 characters long, the field holds %2").arg(used).arg(field.length));
    return text;
}

} // namespace wg::csv
