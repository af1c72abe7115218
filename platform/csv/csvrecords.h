#pragma once

#include <QStringList>
#include <QTextStream>

namespace wg::csv {

// RFC 4180 records: comma separated, a field quoted when it holds a comma, a quote or a
// line break, a quote inside doubled. Reading takes LF or CRLF line ends (and a UTF-8 byte
// order mark); writing ends lines with LF. Quoted fields keep their line breaks.
class RecordReader {
public:
    explicit RecordReader(QTextStream& in)
        : m_in(in)
    {
    }

    // The next record into fields; false at the end of the input. A blank line is an
    // empty record (one empty field). Throws FormatError on an unterminated quote or text
    // after a closing quote.
    bool next(QStringList& fields);
    // The line the last record read began on, from 1.
    int line() const { return m_recordLine; }

private:
    bool readChar(QChar& c);

    QTextStream& m_in;
    QString m_buffer;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_recordLine = 0;
    bool m_started = false;
};

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& why)
        : std::runtime_error(why.toStdString())
    {
    }
    QString why() const { return QString::fromStdString(what()); }
};

// Writes one record.
void writeRecord(QTextStream& out, const QStringList& fields);

} // namespace wg::csv
