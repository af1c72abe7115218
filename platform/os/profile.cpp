/*
 * Reads and rewrites INI files as lists of lines. findSection locates a header without regard to
 * case, and each read or write scans only from that header to the next one. writeString changes
 * only the one line it replaces or adds, then writes the whole file back through QSaveFile. A
 * missing or unreadable file reads as empty.
 */
#include "profile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace wg::os::profile {

namespace {
QStringList readLines(const QString& file)
{
    QFile f(file);
    // A missing or unreadable file gives an empty list: reads return their defaults, and writing
    // starts a new file.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A file ending in a line break leaves an empty last element, which writeString drops before
    // rewriting.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

bool isSection(const QString& line, QString* name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.contains(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
    return true;
}

// The key of a "key=value" line, empty for comments and other lines.
QString keyOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return {};
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // eq > 0 means a line such as "=x" has no key.
    return eq > 0 ? t.left(eq).trimmed() : QString();
}

// The index of the section's header line, -1 when missing.
qsizetype findSection(const QStringList& lines, const QString& section)
{
    QString name;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (isSection(lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

QString readString(const QString& file, const QString& section, const QString& key, const QString& defaultValue)
{
    const QStringList lines = readLines(file);
    const qsizetype start = findSection(lines, section);
    if (start < 0)
        return defaultValue;
    // The scan stops at the next header, so the same key in a later section is never matched.
    for (qsizetype i = start + 1; i < lines.size() && !isSection(lines[i]); ++i) {
        if (keyOf(lines[i]).compare(key, Qt::CaseInsensitive) == 0) {
            const QString line = lines[i];
            // The value is everything after the first '=', trimmed; for example, " Port = 465 "
            // gives "465".
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        }
    }
    return defaultValue;
}

int readInt(const QString& file, const QString& section, const QString& key, int defaultValue)
{
    bool ok = false;
    // A missing key gives an empty string, which fails toInt, as does "12abc"; both return the
    // default.
    const int value = readString(file, section, key, QString()).toInt(&ok);
    return ok ? value : defaultValue;
}

bool writeString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    QStringList lines = readLines(file);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the final line break comes back when writing
    const QString entry = key + QLatin1Char('=') + value;
    const qsizetype start = findSection(lines, section);
    if (start < 0) {
        // A blank line is added to separate the new section from the text before it.
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else {
        // insertAt follows the last non-blank line, so a new key goes above any blank lines before
        // the next header. For example, "[A]", "x=1", "", "[B]" gives insertAt 2.
        qsizetype insertAt = start + 1;
        bool replaced = false;
        for (qsizetype i = start + 1; i < lines.size() && !isSection(lines[i]); ++i) {
            if (keyOf(lines[i]).compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = entry;
                replaced = true;
                break;
            }
            if (!lines[i].trimmed().isEmpty())
                insertAt = i + 1;
        }
        if (!replaced)
            lines.insert(insertAt, entry);
    }
    // QSaveFile writes to a temporary file and replaces the target only on a successful commit, so
    // a failed write leaves the old file untouched.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

} // namespace wg::os::profile
