// Filter expressions: any text as a table's filter (the export's --where, the search windows),
// read through a table object of every field type on a few records.

#include "fuzzinput.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"

#include <QDateTime>
#include <QList>

#include <limits>

using namespace wg;

namespace {
const QString kTable = QStringLiteral("FILTERED");

// Every field type, named as in the program's own filters, so that each kind of comparison and
// function meets a column of its kind. The records hold nulls, blanks and the lowest whole
// number, which stands for an empty key.
const QString kFields = QStringLiteral(
    "Log_No,CHARACTER,15,0;Last_Name,CHARACTER,25,0;Code,VARCHAR,10,0;Notes,MEMO,9,0;Leg,SHORTINT,2,0;"
    "Pax,INTEGER,4,0;Block_Time,DOUBLE,8,2;Fuel_Price,CURDOUBLE,8,3;Rate,NUMERIC,10,3;Inactive,LOGICAL,1,0;"
    "Dep_Date,DATE,4,0;Date_Corrected,DATE,4,0;Old_Date,COMPACTDATE,3,0;Time_Out,TIME,4,0;"
    "Out_TS,TIMESTAMP,8,0;Picture,BINARY,9,0;Key_Bytes,RAW,8,0;Number,AUTOINC,4,0;");

struct Value {
    const char* field;
    QVariant value;
};

db::Connection& rows()
{
    // Made once and kept to the end: the filter is the input, the records stay the same.
    static db::Connection* const connection = [] {
        auto c = db::Connection::openMemory();
        db::schema::createTable(*c, kTable, db::parseFieldList(kFields));
        db::schema::createIndex(*c, kTable, db::parseIndexDef(QStringLiteral("PRIMARY,LOG_NO,,[UNIQUE]")));
        const QList<QList<Value>> records{
            {{"Log_No", QStringLiteral("F1")}},
            {{"Log_No", QStringLiteral("F2")}, {"Last_Name", QStringLiteral("Baker")}, {"Code", QStringLiteral(" ab ")},
             {"Notes", QStringLiteral("line one\nline 'two'")}, {"Leg", 2}, {"Pax", 5}, {"Block_Time", 1.7},
             {"Fuel_Price", 6.125}, {"Rate", -2.5}, {"Inactive", false}, {"Dep_Date", QDate(2026, 3, 1)},
             {"Old_Date", QDate(1999, 12, 31)}, {"Time_Out", QTime(8, 15)},
             {"Out_TS", QDateTime(QDate(2026, 3, 1), QTime(8, 15, 30, 250), Qt::UTC)},
             {"Picture", QByteArray("\x89PNG\r\n", 6)}, {"Key_Bytes", QByteArray("\0\1\2", 3)}},
            {{"Log_No", QStringLiteral("F3")}, {"Last_Name", QStringLiteral("baker")}, {"Leg", -32768},
             {"Pax", std::numeric_limits<int>::min()}, {"Inactive", true}, {"Date_Corrected", QDate(2026, 4, 1)}},
        };
        db::Table table(c.get(), kTable);
        table.open();
        for (const QList<Value>& record : records) {
            table.append();
            for (const Value& v : record)
                table.field(QString::fromLatin1(v.field))->setValue(v.value);
            table.post();
        }
        return c.release();
    }();
    return *connection;
}

// The parser limits of the engine, met by filters nested hundreds deep: refused, not a fault.
bool engineLimit(const db::DbError& e)
{
    const QString text = e.text();
    return text.contains(QLatin1String("too large"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("stack overflow"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("too many"), Qt::CaseInsensitive);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    rows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString filter = QString::fromUtf8(fuzz::bytes(data, size));
    try {
        // As the export sets it: in key order, read only.
        db::Table table(&rows(), kTable);
        table.setIndexName(QStringLiteral("PRIMARY"));
        table.setFilter(filter);
        table.setFiltered(true);
        table.setReadOnly(true);
        table.open();
        for (table.first(); !table.eof(); table.next())
            for (const auto& field : table.fields())
                field->asString();
    } catch (const db::DbError& e) {
        // The translator refuses what it cannot read; SQL it made that the engine refuses is
        // the translator's fault.
        if (e.code() != db::ErrorCode::BadExpression && !engineLimit(e))
            fuzz::finding(QStringLiteral("a filter the translator took failed in the engine: %1").arg(e.text()));
    }
    return 0;
}
