/*
 * Reads the quote file without changing it, opening it anew on every call. The titles come from
 * the start of each whole record, and the airports from the route area of one record.
 * MatchQuoteAirport maps a quote's identifier to a listed airport.
 */
#include "quotefile.h"

#include <QCollator>
#include <QFile>

#include <algorithm>

namespace wg {

namespace {
// A fixed-size text field: up to its first NUL, control characters dropped, trimmed.
QString fixedText(const QByteArray& bytes)
{
    // With no NUL, the whole field is kept.
    QByteArray text = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    // Control characters and DEL are removed before the Latin-1 conversion.
    text.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    return QString::fromLatin1(text).trimmed();
}
} // namespace

QuoteFile::QuoteFile(QString path)
    : m_path(std::move(path))
{
}

bool QuoteFile::readable() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly);
}

QList<QuoteTitle> QuoteFile::titles() const
{
    QList<QuoteTitle> titles;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return titles;
    // The integer division drops a partial trailing record.
    const qint64 records = file.size() / kRecordSize;
    for (qint64 record = 0; record < records && file.seek(record * kRecordSize); ++record) {
        const QByteArray title = file.read(kTitleSize);
        if (title.size() < kTitleSize)
            break;
        titles.append({fixedText(title), static_cast<int>(record)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The comparison ignores case, and the stable sort keeps record order among equal titles.
    std::stable_sort(titles.begin(), titles.end(),
                     [&collator](const QuoteTitle& a, const QuoteTitle& b) { return collator.compare(a.title, b.title) < 0; });
    return titles;
}

QStringList QuoteFile::airports(int record) const
{
    QStringList ids;
    QFile file(m_path);
    // The whole record must lie inside the file; for example, record 2 needs 3 × 4015 = 12045
    // bytes.
    if (record < 0 || !file.open(QIODevice::ReadOnly) || (record + 1) * kRecordSize > file.size()
        || !file.seek(record * kRecordSize + kRouteOffset))
        return ids;
    const QByteArray route = file.read(kRouteAirports * kAirportSize);
    for (qint64 at = 0; at + kAirportSize <= route.size(); at += kAirportSize) {
        const QString id = fixedText(route.mid(at, kAirportSize));
        // The first empty identifier ends the route, and any later ones are ignored.
        if (id.isEmpty())
            break;
        ids << id;
    }
    return ids;
}

QString MatchQuoteAirport(const QString& id, const std::function<bool(const QString& id)>& listed)
{
    const QString typed = id.trimmed().toUpper();
    if (typed.isEmpty())
        return {};
    if (listed(typed))
        return typed;
    // The letters are tried in this order and the first listed one wins; for example, "JFK" tries
    // "KJFK" first.
    for (const QChar region : QStringLiteral("KMABCDEFGHLNOPRSTUVWZ"))
        if (listed(region + typed))
            return region + typed;
    return {};
}

} // namespace wg
