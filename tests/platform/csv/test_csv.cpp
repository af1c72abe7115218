/*
 * Checks the CSV layer in two parts. The record writer and reader must round-trip quoted fields
 * holding commas, quotes and line breaks, and report the line each record begins on. The cell
 * conversions turn text into a typed value for a field definition and back again. Broken quoting
 * throws csv::FormatError, and a cell its field cannot hold throws csv::ValueError.
 */
#include "platform/csv/csvrecords.h"
#include "platform/csv/csvvalues.h"
#include "support/backends.h"

#include <gtest/gtest.h>

using namespace wg;
using db::FieldDef;
using db::FieldType;

namespace {

// Reads every record in order. When lines is given, each record's starting line goes in at the
// same index. text is taken by value so the stream works on a local copy.
QList<QStringList> readAll(QString text, QList<int>* lines = nullptr)
{
    QTextStream in(&text);
    csv::RecordReader reader(in);
    QList<QStringList> records;
    QStringList fields;
    while (reader.next(fields)) {
        records << fields;
        if (lines)
            *lines << reader.line();
    }
    return records;
}

TEST(CsvRecords, QuotedFieldsKeepCommasQuotesAndLineBreaks)
{
    QString written;
    QTextStream out(&written);
    const QStringList tricky{QStringLiteral("plain"), QStringLiteral("a, b"), QStringLiteral("say \"hi\""),
                             QStringLiteral("one\ntwo\r\nthree"), QString(), QStringLiteral(" padded ")};
    csv::writeRecord(out, tricky);
    csv::writeRecord(out, {QStringLiteral("next")});
    out.flush();
    // Fields with a comma, quote or line break are quoted, with inner quotes doubled. Empty and
    // space-padded fields are written bare, and each record ends with a single \n.
    EXPECT_EQ(written, QStringLiteral("plain,\"a, b\",\"say \"\"hi\"\"\",\"one\ntwo\r\nthree\",, padded \nnext\n"));

    QList<int> lines;
    const QList<QStringList> read = readAll(written, &lines);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0], tricky);
    EXPECT_EQ(lines, (QList<int>{1, 4})) << "a record's line is where it begins";
}

TEST(CsvRecords, ReadsCrLfAndAByteOrderMark)
{
    // The byte order mark is dropped and \r\n ends a record like \n. A last record with no line
    // end is still read, and a quoted empty field reads as empty.
    const QList<QStringList> read = readAll(QStringLiteral("\uFEFFA,B\r\n1,2\r\n\"\",x"));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0], (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(read[1], (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(read[2], (QStringList{QString(), QStringLiteral("x")}));
}

TEST(CsvRecords, MalformedQuotingIsRefused)
{
    // An unclosed quote, text after a closing quote and a quote inside a bare field each throw
    // FormatError.
    for (const char* text : {"a,\"open\n", "a,\"closed\"x\n", "a,b\"c\n"})
        EXPECT_THROW(readAll(QString::fromLatin1(text)), csv::FormatError) << text;
}

struct Cell {
    FieldDef field;
    const char* text;
    QVariant value;       // invalid: refused
    const char* written;  // how the value is written back (nullptr: as read)
};

// Dates must be yyyy-MM-dd and real. Times take minutes or seconds and are written with seconds.
// Stamps need a time, may carry milliseconds and read as UTC. Logicals accept several spellings
// and write T or F. The 2-byte integer refuses 40000 and fractions. Doubles need a dot and are
// written without exponent. Width 3 accepts "abc  " but refuses "abcd", while the memo is not held
// to its width.
TEST(CsvValues, CellsReadAndWriteByTheConventions)
{
    const FieldDef date{QStringLiteral("D"), FieldType::Date, 4, 0};
    const FieldDef time{QStringLiteral("T"), FieldType::Time, 4, 0};
    const FieldDef stamp{QStringLiteral("S"), FieldType::Timestamp, 8, 0};
    const FieldDef logical{QStringLiteral("L"), FieldType::Logical, 1, 0};
    const FieldDef shortInt{QStringLiteral("N"), FieldType::ShortInt, 2, 0};
    const FieldDef number{QStringLiteral("F"), FieldType::Double, 8, 0};
    const FieldDef text{QStringLiteral("C"), FieldType::Character, 3, 0};
    const FieldDef memo{QStringLiteral("M"), FieldType::Memo, 9, 0};
    const Cell cells[] = {
        {date, "2024-02-29", QDate(2024, 2, 29), nullptr},
        {date, "2023-02-29", {}, nullptr},
        {date, "02/28/2023", {}, nullptr},
        {time, "08:30", QTime(8, 30), "08:30:00"},
        {time, "23:59:59", QTime(23, 59, 59), nullptr},
        {time, "24:00", {}, nullptr},
        {stamp, "2024-01-02 03:04:05", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC), nullptr},
        {stamp, "2024-01-02 03:04:05.250", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 250), Qt::UTC), nullptr},
        {stamp, "2024-01-02", {}, nullptr},
        {logical, "T", true, nullptr},
        {logical, "false", false, "F"},
        {logical, "y", true, "T"},
        {logical, "0", false, "F"},
        {logical, "maybe", {}, nullptr},
        {shortInt, "-12", -12, nullptr},
        {shortInt, "40000", {}, nullptr},
        {shortInt, "1.5", {}, nullptr},
        {number, "0.1", 0.1, nullptr},
        {number, "1e3", 1000.0, "1000"},
        {number, "1,5", {}, nullptr},
        {text, "abc  ", QStringLiteral("abc  "), nullptr},
        {text, "abcd", {}, nullptr},
        {memo, "long\nmemo text beyond any width", QStringLiteral("long\nmemo text beyond any width"), nullptr},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.text);
        // An invalid expected value marks a case that must be refused with ValueError.
        if (!c.value.isValid()) {
            EXPECT_THROW(csv::cellValue(c.field, QString::fromLatin1(c.text)), csv::ValueError);
            continue;
        }
        const QVariant value = csv::cellValue(c.field, QString::fromLatin1(c.text));
        EXPECT_EQ(value, c.value);
        // Writing the value back must give the case's written form, or the input text when none is
        // given.
        EXPECT_EQ(csv::cellText(c.field.type, value), QString::fromLatin1(c.written ? c.written : c.text));
    }
    EXPECT_TRUE(csv::cellValue(date, QString()).isNull()) << "an empty cell is an empty field";
    // A null value writes as an empty cell, the reverse of the check above.
    EXPECT_EQ(csv::cellText(FieldType::Double, QVariant()), QString());
}

} // namespace
