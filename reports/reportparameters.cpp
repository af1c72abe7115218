/*
 * Reads standard report settings from name=value lines and supplies the fixed 16-entry palette
 * that colour indices refer to. ParameterValue finds a setting by a case-insensitive name prefix,
 * ParameterInt falls back to a default on missing or non-numeric text, and Fetch builds
 * StandardReportParameters from both. Dates are parsed with the formats taken from Options.
 */
#include "reportparameters.h"

#include "datacore/commonroutines.h"
#include "datacore/options.h"
#include "platform/db/expression.h"

namespace wg {

QColor StandardColour(int index)
{
    static const QRgb colours[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                   0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Indices outside 0 to 15 are clamped to the nearest end of the table rather than read out of
    // bounds.
    return QColor(colours[std::clamp(index, 0, 15)]);
}

QStringList StandardColourNames()
{
    return {QStringLiteral("Black"), QStringLiteral("Maroon"), QStringLiteral("Green"),   QStringLiteral("Olive"),
            QStringLiteral("Navy"),  QStringLiteral("Purple"), QStringLiteral("Teal"),    QStringLiteral("Gray"),
            QStringLiteral("Silver"), QStringLiteral("Red"),   QStringLiteral("Lime"),    QStringLiteral("Yellow"),
            QStringLiteral("Blue"),  QStringLiteral("Fuchsia"), QStringLiteral("Aqua"),   QStringLiteral("White")};
}

QString ParameterValue(const QStringList& lines, const QString& name)
{
    // The first matching line wins. The name match ignores case, and the value is returned
    // untrimmed: everything after "name=", so "GraceColor=9" gives "9".
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : lines)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return {};
}

int ParameterInt(const QStringList& lines, const QString& name, int defaultValue)
{
    bool ok = false;
    // Surrounding spaces are trimmed before the number is converted.
    const int value = ParameterValue(lines, name).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QDate StandardReportParameters::currencyMonthEnd() const
{
    const QDate day = currencyDay();
    // The last day of the currency day's month.
    return QDate(day.year(), day.month(), day.daysInMonth());
}

StandardReportParameters StandardReportParameters::Fetch(const QStringList& lines)
{
    StandardReportParameters p;
    const QString dateFormat = db::qtDateFormat(AdsDateFormat(Options().DateFmt));
    // Options' "nn" is rewritten as "mm" so that Qt's QDateTime::fromString can use the time
    // format.
    const QString timeFormat = QString(Options().TimeFmt).replace(QLatin1String("nn"), QLatin1String("mm"));
    // Tenths stay on unless ETimeFmt is exactly "Minutes", case-sensitive, so a missing setting
    // means tenths.
    p.tenths = ParameterValue(lines, QStringLiteral("ETimeFmt")) != QLatin1String("Minutes");
    // The member's initial value is kept when the setting is absent or not a number.
    p.graceColor = ParameterInt(lines, QStringLiteral("GraceColor"), p.graceColor);
    p.expiredColor = ParameterInt(lines, QStringLiteral("ExpiredColor"), p.expiredColor);
    const QDateTime asOf = QDateTime::fromString(ParameterValue(lines, QStringLiteral("CurrencyDateTime")).trimmed(),
                                                 dateFormat + QLatin1Char(' ') + timeFormat);
    // A CurrencyDateTime that fails to parse leaves the default currency moment.
    if (asOf.isValid())
        p.currencyAsOf = asOf;
    // Colouring is on only for "true", in any case.
    p.useColor = ParameterValue(lines, QStringLiteral("ExpRed")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    // A missing or misformatted StartDate or EndDate gives an invalid QDate.
    p.startDate = QDate::fromString(ParameterValue(lines, QStringLiteral("StartDate")).trimmed(), dateFormat);
    p.endDate = QDate::fromString(ParameterValue(lines, QStringLiteral("EndDate")).trimmed(), dateFormat);
    return p;
}

} // namespace wg
