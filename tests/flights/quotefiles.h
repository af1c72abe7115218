#pragma once

#include "flights/quotefile.h"

#include <QFile>
#include <QDir>

namespace wg::test {

// One record of a quote file: its title and its airport identifiers.
inline QByteArray QuoteRecord(const QByteArray& title, const QList<QByteArray>& airports)
{
    QByteArray record(QuoteFile::kRecordSize, ' ');
    record.replace(0, qMin<qsizetype>(title.size(), QuoteFile::kTitleSize), title.left(QuoteFile::kTitleSize));
    for (int i = 0; i < airports.size(); ++i)
        record.replace(QuoteFile::kRouteOffset + i * QuoteFile::kAirportSize, airports[i].size(), airports[i]);
    return record;
}

// A file of the folder holding the bytes; its path.
inline QString WriteFile(const QDir& dir, const QByteArray& bytes, const QString& name = QStringLiteral("Quotefil.eqf"))
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

} // namespace wg::test
