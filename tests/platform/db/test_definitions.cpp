/*
 * Checks the text forms of field definitions, index definitions and table names. Each case parses
 * a string, sometimes normalises it, and compares description() with an expected string, so both
 * the parsing and the writing back are fixed.
 */
#include "platform/db/dberror.h"
#include "platform/db/fielddef.h"
#include "platform/db/indexdef.h"
#include "platform/db/session.h"

#include <gtest/gtest.h>

using namespace wg::db;

TEST(FieldDefinitions, DescriptionRoundTripsAndFixedSizesAreNormalised)
{
    struct Case {
        const char* written;
        const char* reported;
    };
    // Where the written and reported texts differ, normalised() has changed them: DATE takes size
    // 4 and CURDOUBLE size 8 whatever length was given, and INTEGER drops its decimals, so 3
    // becomes 0.
    const Case cases[] = {
        {"Log_No,CHARACTER,15,0;", "Log_No,CHARACTER,15,0;"},
        {"Dep_Date,DATE,0,0;", "Dep_Date,DATE,4,0;"},
        {"Hobbs,DOUBLE,8,2;", "Hobbs,DOUBLE,8,2;"},
        {"Fuel_Cost,CURDOUBLE,0,2;", "Fuel_Cost,CURDOUBLE,8,2;"},
        {"Leg,INTEGER,4,3;", "Leg,INTEGER,4,0;"},
        {"Out_TS,TIMESTAMP,8,0;", "Out_TS,TIMESTAMP,8,0;"},
        {"Closed,LOGICAL,1,0;", "Closed,LOGICAL,1,0;"},
        {"Remarks,MEMO,9,0;", "Remarks,MEMO,9,0;"},
        {"Count,SHORTINT,2,0;", "Count,SHORTINT,2,0;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFieldDef(QString::fromLatin1(c.written)).normalized().description(), QString::fromLatin1(c.reported))
            << c.written;
    // With true, description() puts the keyword "FIELD " in front.
    EXPECT_EQ(parseFieldDef(QStringLiteral("A,CHARACTER,5,0;")).description(true), QStringLiteral("FIELD A,CHARACTER,5,0;"));
}

TEST(FieldDefinitions, JoinedListParsesInOrderAndBadItemsAreRefused)
{
    const auto fields = parseFieldList(QStringLiteral("A,CHARACTER,5,0;B,INTEGER,4,0;C,DATE,4,0;"));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[1].name, QStringLiteral("B"));
    EXPECT_EQ(describeFieldList(fields), QStringLiteral("A,CHARACTER,5,0;B,INTEGER,4,0;C,DATE,4,0;"));
    // Each item is refused for a different reason: an unknown type, a missing length and decimals,
    // a length that is not a number, an empty name, and a CHARACTER length of zero.
    for (const char* bad : {"A,WIDGET,5,0;", "A,CHARACTER;", "A,CHARACTER,x,0;", ",INTEGER,4,0;", "A,CHARACTER,0,0;"})
        EXPECT_THROW(parseFieldDef(QString::fromLatin1(bad)), DbError) << bad;
}

TEST(IndexDefinitions, OptionsParseWithoutCaseAndDescribeInFixedOrder)
{
    const IndexDef def = parseIndexDef(QStringLiteral("BYLOGLEG,LOG_NO;LEG,,[unique,Compound]"));
    EXPECT_EQ(def.tag, QStringLiteral("BYLOGLEG"));
    EXPECT_EQ(def.expression, QStringLiteral("LOG_NO;LEG"));
    EXPECT_TRUE(def.condition.isEmpty());
    // Options are read without regard to case and written in upper case in a fixed order, so
    // "unique,Compound" comes back as COMPOUND,UNIQUE.
    EXPECT_EQ(def.description(), QStringLiteral("BYLOGLEG,LOG_NO;LEG,,[COMPOUND,UNIQUE]"));
    EXPECT_EQ(parseIndexDef(QStringLiteral("OPEN,SQKNO,Closed = FALSE,[]")).description(true),
              QStringLiteral("INDEX OPEN,SQKNO,Closed = FALSE,[]"));
    EXPECT_EQ(parseIndexDef(QStringLiteral("T,A,,")).options, IndexOptions());
    // Segments split at semicolons and lose their surrounding spaces, while a function call stays
    // one segment.
    EXPECT_EQ(keySegments(QStringLiteral("LOG_NO;UPPER(LAST_NAME); LEG")),
              (QStringList{QStringLiteral("LOG_NO"), QStringLiteral("UPPER(LAST_NAME)"), QStringLiteral("LEG")}));
}

TEST(TableNames, CaseAndExtensionDoNotMatter)
{
    // A directory, the extension and letter case are all dropped, leaving one upper-case name.
    for (const char* name : {"Flight.ADT", "flight", "FLIGHT", "Flight.adt", "/data/Flight.ADT"})
        EXPECT_EQ(normalizeTableName(QString::fromLatin1(name)), QStringLiteral("FLIGHT")) << name;
}
