/*
 * Keeps a report query as lines, each holding the values for its own ? marks, so inserting a
 * condition keeps the text and the parameters in step.
 */
#include "reportsql.h"

namespace wg {

ReportSql::ReportSql(const QString& text)
{
    // Blank text leaves no lines, so isEmpty() holds and no WHERE line is found.
    if (text.trimmed().isEmpty())
        return;
    for (const QString& line : text.split(QLatin1Char('\n')))
        m_lines.append(Line{QString(line).remove(QLatin1Char('\r')), {}});
}

qsizetype ReportSql::whereLine() const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].text.trimmed().toUpper() == QLatin1String("WHERE"))
            return i;
    return -1;
}

bool ReportSql::insertAfterWhere(const QString& line, const QVariantList& params)
{
    const qsizetype where = whereLine();
    if (where < 0)
        return false;
    // Each insert goes straight after WHERE, so a later condition lands above an earlier one. Its
    // values also come first in parameters(), which matches the order of its ? marks.
    m_lines.insert(where + 1, Line{line, params});
    return true;
}

QStringList ReportSql::lines() const
{
    QStringList result;
    for (const Line& line : m_lines)
        result << line.text;
    return result;
}

QString ReportSql::text() const { return lines().join(QLatin1Char('\n')); }

QVariantList ReportSql::parameters() const
{
    QVariantList result;
    for (const Line& line : m_lines)
        result += line.params;
    return result;
}

} // namespace wg
