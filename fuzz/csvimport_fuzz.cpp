// CSV imports (wgcli import, the data transfer window): any bytes as the file of a table, its
// rows added as stored and as typed. The import is all or nothing: a refused file leaves the
// table as it was, and an accepted one adds exactly the rows it counts.

#include "fuzzinput.h"

#include "datacore/dmops.h"
#include "datacore/stamps.h"
#include "dbstructure/tableimport.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <QBuffer>
#include <QTextStream>

#include <exception>

using namespace wg;

namespace {
const QString kTable = QStringLiteral("ENTRIES");

// Every field type, keyed as the module's tables are: a 15-character record key under a unique
// PRIMARY tag, the stamps, an AUTOINC number, and a unique tag with a condition.
const QString kFields = QStringLiteral(
    "Entry_No,CHARACTER,15,0;Pilot_No,CHARACTER,15,0;Dep_Date,DATE,4,0;Time_Out,TIME,4,0;Out_TS,TIMESTAMP,8,0;"
    "Block_Time,DOUBLE,8,2;Fuel_Price,CURDOUBLE,8,3;Rate,NUMERIC,10,3;Leg,SHORTINT,2,0;Pax,INTEGER,4,0;"
    "Training_Flight,LOGICAL,1,0;Code,VARCHAR,10,0;Notes,MEMO,9,0;Old_Date,COMPACTDATE,3,0;Picture,BINARY,9,0;"
    "Key_Bytes,RAW,8,0;Seq,AUTOINC,4,0;%1,TIMESTAMP,8,0;%2,CHARACTER,25,0;")
                              .arg(QString(kModifiedField), QString(kModifiedByField));
const char* const kIndexes[] = {
    "PRIMARY,ENTRY_NO,,[UNIQUE]",
    "ByPilot_Date,PILOT_NO;DEP_DATE;TIME_OUT,,[COMPOUND]",
    "ByCode,UPPER(CODE),Code <> NULL,[UNIQUE]",
};

std::unique_ptr<db::Connection> freshData()
{
    auto c = db::Connection::openMemory();
    db::schema::createTable(*c, kTable, db::parseFieldList(kFields));
    for (const char* index : kIndexes)
        db::schema::createIndex(*c, kTable, db::parseIndexDef(QString::fromLatin1(index)));
    return c;
}

TdmOps& ops()
{
    // Kept to the end, as the programs keep their data module.
    static TdmOps* const module = new TdmOps;
    return *module;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    ops();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = fuzz::bytes(data, size);
    for (const ImportMode mode : {ImportMode::Plain, ImportMode::Rules}) {
        ops().setOpsConnection(freshData(), true);
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        int added = 0;
        try {
            added = ImportTable(ops(), kTable, in, mode);
        } catch (const std::exception&) {
            added = 0; // refused, with the line and the reason
        }
        const int stored = ops().adcOps()->scalar(QStringLiteral("SELECT COUNT(*) FROM \"ENTRIES\"")).toInt();
        if (stored != added)
            fuzz::finding(QStringLiteral("an import %1 reported %2 rows and left %3")
                              .arg(mode == ImportMode::Plain ? QStringLiteral("as stored") : QStringLiteral("with the rules"))
                              .arg(added)
                              .arg(stored));
    }
    return 0;
}
