/*
 * Rebuilds the per-run work tables in the session connection from a fixed description. Each table
 * is dropped, created from its field list and then given its indexes. The descriptions are text
 * that db::parseFieldList and db::parseIndexDef read.
 */
#include "sessiontables.h"

#include "platform/db/connection.h"
#include "platform/db/schema.h"

namespace wg {

namespace {
// One work table: its name, its fields as semicolon-separated entries starting with field name and
// type, and up to three index definitions, null where unused.
struct WorkTable {
    const char* name;
    const char* fields;
    const char* indexes[3];
};

const WorkTable kWorkTables[] = {
    {"NEWLOG",
     "Leg,INTEGER,4,0;Log_No,CHARACTER,15,0;Acft_No,CHARACTER,15,0;Route_No,CHARACTER,15,0;Acft_ID,CHARACTER,12,0;"
     "Hobbs_Start,DOUBLE,8,0;Dep_Date,DATE,4,0;Dep_Time,TIME,4,0;From,CHARACTER,5,0;To,CHARACTER,5,0;"
     "FO,CHARACTER,15,0;SO,CHARACTER,15,0;CM1,CHARACTER,15,0;CM2,CHARACTER,15,0;Customer_No,CHARACTER,15,0;",
     {"LEG,LEG,,[UNIQUE]", nullptr, nullptr}},
    {"CURRENCY",
     "Cur_No,AUTOINC,4,0;Pilot_No,CHARACTER,15,0;Last_Name,CHARACTER,25,0;First_Name,CHARACTER,25,0;"
     "Med_Due_P,DATE,4,0;Med_Due_C,DATE,4,0;Med_Due_A,DATE,4,0;RQ,INTEGER,4,0;RM,INTEGER,4,0;"
     "B7D,DOUBLE,8,0;B30D,DOUBLE,8,0;B90D,DOUBLE,8,0;B365D,DOUBLE,8,0;BM,DOUBLE,8,0;BYR,DOUBLE,8,0;"
     "BCQ,DOUBLE,8,0;BLQ,DOUBLE,8,0;B2Q,DOUBLE,8,0;ChkDue,DATE,4,0;Category,CHARACTER,3,0;Class,CHARACTER,3,0;"
     "Type,CHARACTER,20,0;Check_Due,DATE,4,0;Day_TO,INTEGER,4,0;Day_Ldg,INTEGER,4,0;Nit_TO,INTEGER,4,0;"
     "Nit_Ldg,INTEGER,4,0;B24H,DOUBLE,8,0;Max24H,INTEGER,4,0;LimitedAfter,TIMESTAMP,8,0;"
     "UnrestrictedAfter,TIMESTAMP,8,0;Apch,INTEGER,4,0;Hold,INTEGER,4,0;",
     {"CUR_NO,CUR_NO,,[UNIQUE]", "ByPilotType,UPPER(PILOT_NO);UPPER(CATEGORY);UPPER(CLASS);UPPER(TYPE),,[COMPOUND]",
      "ByLastName,UPPER(LAST_NAME),,[]"}},
    {"CHECKSDUE",
     "Chk_No,AUTOINC,4,0;Pilot_No,CHARACTER,15,0;Last_Name,CHARACTER,25,0;First_Name,CHARACTER,25,0;"
     "WhatsDue,CHARACTER,40,0;DueWhen,DATE,4,0;",
     {"CHK_NO,CHK_NO,,[UNIQUE]", "ByPilot,UPPER(PILOT_NO),,[]", nullptr}},
};
} // namespace

void CreateSessionTables(db::Connection& session)
{
    for (const WorkTable& table : kWorkTables) {
        const QString name = QString::fromLatin1(table.name);
        // Dropping first removes a table left by an earlier run, so every start begins with the
        // table empty and in this layout.
        db::schema::dropTable(session, name);
        db::schema::createTable(session, name, db::parseFieldList(QString::fromLatin1(table.fields)));
        // Unused slots of the three are null and skipped: NEWLOG has one index, CHECKSDUE two and
        // CURRENCY three.
        for (const char* index : table.indexes)
            if (index)
                db::schema::createIndex(session, name, db::parseIndexDef(QString::fromLatin1(index)));
    }
}

} // namespace wg
