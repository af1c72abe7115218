/*
 * Reads and writes CSV records. RecordReader pulls text from its stream in chunks of 65536
 * characters through readChar. A small state machine builds each record's fields, counting lines
 * so line() can give where a record began even when quoted fields span lines. writeRecord quotes
 * only the fields that need it.
 */
#include "csvrecords.h"

#include <QCoreApplication>

namespace wg::csv {

bool RecordReader::readChar(QChar& c)
{
    if (m_pos >= m_buffer.size()) {
        m_buffer = m_in.read(1 << 16);
        m_pos = 0;
        if (m_buffer.isEmpty())
            return false;
        // A byte order mark is dropped only at the very start of the input, never at the start of
        // later chunks.
        if (!m_started && m_buffer.front() == QChar(0xFEFF))
            ++m_pos;
        m_started = true;
        // A first chunk that held only the mark is passed by reading again.
        if (m_pos >= m_buffer.size())
            return readChar(c);
    }
    c = m_buffer.at(m_pos++);
    return true;
}

bool RecordReader::next(QStringList& fields)
{
    fields.clear();
    QChar c;
    if (!readChar(c))
        return false;
    // This is set after the first character is read, so it names the record's starting line even
    // when quoted line breaks follow.
    m_recordLine = m_line;
    QString field;
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted } state = State::FieldStart;
    for (;;) {
        if (state == State::Quoted) {
            if (c == QLatin1Char('"'))
                state = State::QuoteInQuoted;
            else {
                if (c == QLatin1Char('\n'))
                    ++m_line;
                field += c;
            }
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            state = State::FieldStart;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r')) {
                QChar after;
                if (readChar(after) && after != QLatin1Char('\n'))
                    --m_pos; // a lone CR ends the line; the next character is the next record's
            }
            ++m_line;
            fields << field;
            return true;
        } else if (c == QLatin1Char('"') && state == State::FieldStart) {
            state = State::Quoted;
        } else if (c == QLatin1Char('"') && state == State::QuoteInQuoted) {
            field += c; // a doubled quote
            state = State::Quoted;
        } else if (state == State::QuoteInQuoted) {
            throw FormatError(QCoreApplication::translate("Csv", "text after a closing quote"));
        } else if (c == QLatin1Char('"')) {
            throw FormatError(QCoreApplication::translate("Csv", "a quote inside an unquoted field"));
        } else {
            field += c;
            state = State::Unquoted;
        }
        // At the end of input an open field is completed and only an unclosed quote is an error. A
        // last line without a line end still makes a record, and "ab" in quotes gives the field
        // ab.
        if (!readChar(c)) {
            if (state == State::Quoted)
                throw FormatError(QCoreApplication::translate("Csv", "a quoted field is not closed"));
            fields << field;
            return true;
        }
    }
}

void writeRecord(QTextStream& out, const QStringList& fields)
{
    bool first = true;
    for (const QString& field : fields) {
        if (!first)
            out << ',';
        first = false;
        // For example, a"b is written as "a""b".
        const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
                           || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
        if (!quote) {
            out << field;
            continue;
        }
        QString doubled = field;
        doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out << '"' << doubled << '"';
    }
    // An empty field list writes a bare line end, which reads back as one empty field.
    out << '\n';
}

} // namespace wg::csv
