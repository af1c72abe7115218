/*
 * Reads and writes one field's value through its table's record buffer, using the slot index given
 * at construction, and turns that value into text. Every getter goes through value(), which asks
 * the table for the field's slot. setValue checks the read-only flag, the field kind and the
 * table's state, normalizes the value through the dialect, then hands it back to the table.
 * displayText picks a text form by the field's value kind and falls back to asString. When a
 * display format is set, it uses the two format helpers at the end, which read a compact notation
 * of their own rather than Qt format strings.
 */
#include "field.h"

#include "dberror.h"
#include "dialect.h"
#include "session.h"
#include "table.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace wg::db {

namespace {
// Hours and amounts keep their decimal ("1200.0") so that they never read as counts.
QString floatText(double value)
{
    // Uses fifteen significant digits with 'g'. For example, 1200.0 gives "1200", which then gets
    // ".0" appended. 1e20 gives "1e+20" and is left alone, as are infinities and NaN, because
    // isfinite fails for them.
    QString text = QString::number(value, 'g', 15);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

Field::Field(Table* table, const FieldDef& def, Kind kind, int slot)
    : m_table(table)
    , m_def(def)
    , m_kind(kind)
    , m_slot(slot)
{
}

QVariant Field::value() const { return m_table->slotValue(m_slot); }

bool Field::isNull() const
{
    const QVariant v = value();
    // An invalid QVariant (nothing stored) and a valid but null one both count as null.
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    // Chooses the text form by the definition's type, not by the stored QVariant's type. Dates use
    // the dialect's storage format, logicals read "True" or "False", and every other kind falls
    // back to QVariant::toString.
    switch (valueKind(m_def.type)) {
    case ValueKind::Date:
        return v.toDate().toString(Dialect::storageDateFormat());
    case ValueKind::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case ValueKind::Timestamp:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ValueKind::Logical:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

int Field::asInteger() const { return value().toInt(); }
double Field::asFloat() const { return value().toDouble(); }
bool Field::asBoolean() const { return value().toBool(); }
QDate Field::asDate() const
{
    const QVariant v = value();
    // A date-time held in the slot yields its date part; any other value goes through toDate.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}
QTime Field::asTime() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A plain date becomes midnight UTC on that day; any other value goes through toDateTime as
    // stored.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    return v.toDateTime();
}

QVariant Field::normalized(const QVariant& value) const { return Dialect::normalize(m_def, value); }

void Field::setValue(const QVariant& value)
{
    // Read-only fields and non-data fields may still be written while the table is calculating. A
    // data field needs edit or insert state in every case, even during calculation.
    if (m_readOnly && !m_table->m_calculating)
        throw DbError(ErrorCode::General, QStringLiteral("Field '%1' cannot be modified").arg(m_def.name));
    if (m_kind != Kind::Data && !m_table->m_calculating)
        throw DbError(ErrorCode::General, QStringLiteral("Field '%1' is not a data field").arg(m_def.name));
    if (m_kind == Kind::Data && !m_table->isEditing())
        throw DbError(ErrorCode::General, QStringLiteral("Dataset not in edit or insert mode"));
    // The value is normalized before the table sees it, so the slot holds the field's type and
    // width rather than the raw input.
    m_table->setSlotValue(*this, normalized(value));
}

QString Field::displayText() const
{
    if (isNull())
        return {};
    const QVariant v = value();
    switch (valueKind(m_def.type)) {
    case ValueKind::Number:
        if (!m_displayFormat.isEmpty())
            return formatNumberValue(v.toDouble(), m_displayFormat);
        // Without a format, integer types show as whole numbers and all others go through
        // floatText, so 3.0 in a Double field reads "3.0".
        return isIntegerType(m_def.type) ? QString::number(v.toInt()) : floatText(v.toDouble());
    case ValueKind::Date:
        return m_displayFormat.isEmpty() ? QLocale::c().toString(v.toDate(), Session::displayDateFormat())
                                         : formatDateTimeValue(QDateTime(v.toDate(), QTime(0, 0)), m_displayFormat);
    case ValueKind::Time:
        return m_displayFormat.isEmpty() ? v.toTime().toString(QStringLiteral("HH:mm"))
                                         : formatDateTimeValue(QDateTime(QDate(1899, 12, 30), v.toTime()), m_displayFormat);
    case ValueKind::Timestamp:
        // Time stamps always go through formatDateTimeValue. With no format set, the session
        // display date format followed by " hh:mm" is used.
        return formatDateTimeValue(v.toDateTime(), m_displayFormat.isEmpty()
                                                       ? Session::displayDateFormat() + QStringLiteral(" hh:mm")
                                                       : m_displayFormat);
    default:
        return asString();
    }
}

QString formatDateTimeValue(const QDateTime& value, const QString& format)
{
    // The original notation writes minutes and months alike as "m": a run of m after
    // an hour (or before seconds) is minutes, otherwise months.
    QString result;
    const qsizetype n = format.size();
    bool afterHour = false;
    // Works on runs of one letter, compared without regard to case. For example, "dd/mm/yyyy
    // hh:mm" becomes the runs dd, /, mm, /, yyyy, blank, hh, :, mm.
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i].toLower();
        qsizetype run = 1;
        while (i + run < n && format[i + run].toLower() == c)
            ++run;
        const QDate d = value.date();
        const QTime t = value.time();
        auto pad = [](int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
        if (c == QLatin1Char('y')) {
            // One or two y give the two-digit year (2024 gives "24"); three or more give the
            // four-digit year.
            result += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
        } else if (c == QLatin1Char('d')) {
            // d gives the day unpadded, dd gives it padded, ddd gives the short weekday name and
            // longer runs give the full name, all in the C locale.
            result += run == 1 ? QString::number(d.day())
                : run == 2     ? pad(d.day(), 2)
                : run == 3     ? QLocale::c().dayName(d.dayOfWeek(), QLocale::ShortFormat)
                               : QLocale::c().dayName(d.dayOfWeek());
        } else if (c == QLatin1Char('m')) {
            // Skips non-letters to find the next letter after this run, so "mm:ss" reads as
            // minutes.
            qsizetype j = i + run;
            while (j < n && !format[j].isLetter())
                ++j;
            // In "mm/dd/yyyy hh:mm", the first mm is months because no hour has come yet and the
            // next letter is d. The second mm is minutes because the hh run set afterHour, and
            // separators in between do not clear it.
            const bool minutes = afterHour || (j < n && format[j].toLower() == QLatin1Char('s'));
            if (minutes)
                result += run == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            else
                result += run == 1 ? QString::number(d.month())
                    : run == 2     ? pad(d.month(), 2)
                    : run == 3     ? QLocale::c().monthName(d.month(), QLocale::ShortFormat)
                                   : QLocale::c().monthName(d.month());
            // Cleared after every m run, so in "hh:mm mm" the second run reads as months unless
            // seconds follow it.
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            result += run == 1 ? QString::number(t.hour()) : pad(t.hour(), 2);
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            // n always means minutes, with no month ambiguity.
            result += run == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
        } else if (c == QLatin1Char('s')) {
            result += run == 1 ? QString::number(t.second()) : pad(t.second(), 2);
        } else if (c == QLatin1Char('z')) {
            // Milliseconds are always three digits, whatever the run length.
            result += pad(t.msec(), 3);
        } else {
            // Letters with no meaning here, and every other character, are copied as written, a
            // whole run at once.
            result += format.mid(i, run);
        }
        i += run;
    }
    return result;
}

QString formatNumberValue(double value, const QString& format)
{
    // Decimals are counted from the 0 or # characters right after the first dot: "#,##0.00" gives
    // 2 and "###0" gives 0. Both marks count alike, so trailing zeros are always shown.
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#'));
             ++i)
            ++decimals;
    QLocale locale = QLocale::c();
    // A comma anywhere in the format turns on C-locale grouping; otherwise there is none. For
    // example, 1234.5 with "#,##0.00" gives "1,234.50", and with "###0.0" gives "1234.5".
    locale.setNumberOptions(format.contains(QLatin1Char(',')) ? QLocale::NumberOptions() : QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

} // namespace wg::db
