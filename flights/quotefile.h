#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace wg {

// A quote of the outside quoting program's file: its title and its record number.
struct QuoteTitle {
    QString title;
    int record = 0;
};

// The quote file of the outside quoting program, read only: fixed records of 4015 bytes, the
// title in the first 37 bytes and ten 5-character airport identifiers from byte 279. It is
// outside input: a short last record ends the list, and no read goes past the file's end.
class QuoteFile {
public:
    static constexpr qint64 kRecordSize = 4015;
    static constexpr qint64 kTitleSize = 37;
    static constexpr qint64 kRouteOffset = 279;
    static constexpr int kRouteAirports = 10;
    static constexpr qint64 kAirportSize = 5;

    explicit QuoteFile(QString path);

    // False when the file cannot be opened.
    bool readable() const;
    // Every whole record's title, trimmed, sorted by title.
    QList<QuoteTitle> titles() const;
    // The airport identifiers of a record in route order, up to the first empty one.
    QStringList airports(int record) const;

private:
    QString m_path;
};

// The airport of the list that a quote's identifier stands for: the identifier itself, else
// with a region letter in front (a three-letter identifier finds its four-letter form). Empty
// when none is listed.
QString MatchQuoteAirport(const QString& id, const std::function<bool(const QString& id)>& listed);

} // namespace wg
