/*
 * Checks that the generated name constants agree with the tables, fields and index tags that the
 * structure-file reader finds in the two shipped structure files. shippedTables parses both files
 * into a map keyed by normalized table name. The first test walks the generated catalog against
 * that map and records each field and tag it meets, so that a second pass can report any left
 * without a constant. Another test pins the spellings chosen where names clash, and a test run on
 * each backend uses FLTLEG's constants directly to create, fill and search a table.
 */
#include "dbstructure/structurefile.h"
#include "dbstructure/tablestructure.h"
#include "platform/db/fielddef.h"
#include "platform/db/indexdef.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "schema/tablecatalog.h"
#include "schema/tables.h"
#include "support/backends.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <type_traits>

using namespace wg;
using namespace wg::db;

namespace {

// Usable where a constant expression is needed, and of the agreed type.
static_assert(std::is_same_v<decltype(tbl::ACFTINSP::TableName), const QLatin1StringView>);
// A tag constant's size is its letter count, so a tag spelt with more or fewer letters fails the
// build here.
static_assert(tbl::ACFTINSP::Tag_BYGAMA.size() == 6);
// With an empty catalog the first loop of the test below would check nothing.
static_assert(std::size(tbl::catalog::kEntries) > 0);

// One table as the structure file reads at run time.
struct ParsedTable {
    QString name; // without .ADT
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
};

// Parses both shipped files, each under its own alias, and keys every block by its normalized
// name. A later block with an equal name replaces the earlier one in the map, which the count of
// 36 in the test would then expose.
QMap<QString, ParsedTable> shippedTables()
{
    QMap<QString, ParsedTable> tables;
    for (const auto& [alias, file] : {std::pair{"WINGLDGR", "wingldgr.ads"}, std::pair{"WGPROGRAM", "wgprogram.ads"}}) {
        const QString path = QStringLiteral(WG_SOURCE_DIR "/resources/") + QLatin1String(file);
        for (const StructureTable& block : ParseStructure(ReadStructureFile(path), QLatin1String(alias)).tables) {
            // Indexes start empty and are filled from the block's index lines, in file order, just
            // below.
            ParsedTable table{normalizeTableName(block.name), parseFieldList(block.fields), {}};
            for (const QString& text : block.indexes)
                table.indexes << parseIndexDef(text);
            tables.insert(table.name, table);
        }
    }
    return tables;
}

// Linear search with an exact, case-sensitive comparison, so "CFT" does not match a field named
// "Cft".
bool hasField(const ParsedTable& table, QLatin1StringView name)
{
    return std::any_of(table.fields.begin(), table.fields.end(), [&](const FieldDef& f) { return f.name == name; });
}

// Same exact comparison as hasField, applied to index tags.
bool hasTag(const ParsedTable& table, QLatin1StringView tag)
{
    return std::any_of(table.indexes.begin(), table.indexes.end(), [&](const IndexDef& i) { return i.tag == tag; });
}

// The generator and the structure-file reader agree: every constant names its table, a
// field or a tag of it, spelt exactly (the reader upper-cases table names), and every
// table, field and tag has its constant.
TEST(GeneratedNames, EveryConstantNamesWhatTheReaderFindsAndNothingIsLeftOut)
{
    const QMap<QString, ParsedTable> tables = shippedTables();
    // Both files together must yield 36 distinct table names.
    ASSERT_EQ(tables.size(), 36);
    // Keys carry an "F:" or "T:" prefix, so a field and a tag spelt alike are tracked apart.
    QMap<QString, QSet<QString>> named; // table -> field and tag values with a constant
    for (const tbl::catalog::Entry& e : tbl::catalog::kEntries) {
        const QString where = e.table + QLatin1String("::") + e.identifier;
        // Stops the test here, so an entry for an unknown table is never checked against an empty
        // table.
        ASSERT_TRUE(tables.contains(e.table)) << where.toStdString();
        const ParsedTable& table = tables[e.table];
        switch (e.kind) {
        case tbl::catalog::Kind::Table:
            EXPECT_EQ(e.identifier, QLatin1String("TableName"));
            EXPECT_EQ(QString(e.value), table.name) << where.toStdString();
            break;
        case tbl::catalog::Kind::Field: {
            EXPECT_TRUE(hasField(table, e.value)) << where.toStdString();
            // A keyword (all lower case) or TableName takes a trailing underscore.
            const bool renamed = e.value == QLatin1String("TableName") || QString(e.value) == QString(e.value).toLower();
            // For example, the value "TableName" expects the identifier "TableName_", and "Cft",
            // which has an upper-case letter, keeps its spelling. A value with no letters equals
            // its lower-case form and so also expects the underscore.
            EXPECT_EQ(QString(e.identifier), renamed ? e.value + QLatin1Char('_') : QString(e.value)) << where.toStdString();
            // Checked before the insert on the next line, so a second constant for the same field
            // is reported.
            EXPECT_FALSE(named[e.table].contains(QLatin1String("F:") + e.value)) << "twice: " << where.toStdString();
            named[e.table] << QLatin1String("F:") + e.value;
            break;
        }
        case tbl::catalog::Kind::Tag:
            EXPECT_TRUE(hasTag(table, e.value)) << where.toStdString();
            EXPECT_EQ(QString(e.identifier), QLatin1String("Tag_") + e.value) << where.toStdString();
            EXPECT_FALSE(named[e.table].contains(QLatin1String("T:") + e.value)) << "twice: " << where.toStdString();
            named[e.table] << QLatin1String("T:") + e.value;
            break;
        }
    }
    // Second pass: any field or tag the reader found but that no constant recorded above is left
    // out.
    for (const ParsedTable& table : tables) {
        for (const FieldDef& f : table.fields)
            EXPECT_TRUE(named[table.name].contains(QLatin1String("F:") + f.name)) << "no constant for " << table.name.toStdString()
                                                                                  << "::" << f.name.toStdString();
        for (const IndexDef& i : table.indexes)
            EXPECT_TRUE(named[table.name].contains(QLatin1String("T:") + i.tag)) << "no constant for " << table.name.toStdString()
                                                                                 << "::Tag_" << i.tag.toStdString();
    }
}

// FIELD has a field named TableName, which takes the underscore. JOIN's TableName1 is not an exact
// clash and keeps its spelling. Cft and CFT belong to different tables and each keeps its own
// case.
TEST(GeneratedNames, ClashesAndTagsAreSpeltAsAgreed)
{
    EXPECT_EQ(tbl::FIELD::TableName, QLatin1String("FIELD"));
    EXPECT_EQ(tbl::FIELD::TableName_, QLatin1String("TableName"));
    EXPECT_EQ(tbl::JOIN::TableName1, QLatin1String("TableName1"));
    EXPECT_EQ(tbl::ACFTINSP::Tag_BYGAMA, QLatin1String("BYGAMA"));
    EXPECT_EQ(tbl::AIRPORTS::Tag_ByID, QLatin1String("ByID"));
    EXPECT_EQ(tbl::FLTLEG::Cft, QLatin1String("Cft"));
    EXPECT_EQ(tbl::PILOTLOG::CFT, QLatin1String("CFT"));
}

// The constants go straight into the table store's QString API: table, tag and fields.
class GeneratedNamesInUse : public test::BackendTest {};

// Only FLTLEG's block is built. Its name is compared after normalization, but the create calls
// take the block name as written.
TEST_P(GeneratedNamesInUse, NameATableItsIndexAndItsFields)
{
    using namespace tbl::FLTLEG;
    const QString path = QStringLiteral(WG_SOURCE_DIR "/resources/wingldgr.ads");
    for (const StructureTable& block : ParseStructure(ReadStructureFile(path), QStringLiteral("WINGLDGR")).tables) {
        if (normalizeTableName(block.name) != TableName)
            continue;
        schema::createTable(db(), block.name, parseFieldList(block.fields));
        CreateIndexTags(db(), block.name, block.indexes);
    }
    // Opened in the order of Tag_BYLOGLEG, so first() below lands on the record that sorts first
    // under that tag.
    Table legs(&db(), TableName);
    legs.setIndexName(Tag_BYLOGLEG);
    legs.open();
    struct Row {
        const char* key;
        const char* log;
        int leg;
        const char* from;
    };
    // Three rows with two log numbers and two legs, so the tag's order differs from the append
    // order.
    for (const Row& row : {Row{"L1", "8", 1, "KAAA"}, Row{"L2", "7", 2, "KBBB"}, Row{"L3", "7", 1, "KCCC"}}) {
        legs.append();
        legs.field(Leg_No)->setValue(QString::fromLatin1(row.key));
        legs.field(Log_No)->setValue(QString::fromLatin1(row.log));
        legs.field(Leg)->setValue(row.leg);
        legs.field(From)->setValue(QString::fromLatin1(row.from));
        legs.post();
    }
    legs.first();
    EXPECT_EQ(legs.field(Leg_No)->asString(), QStringLiteral("L3")) << "in the order of the tag";
    // locate searches by field value and moves the cursor to the matching row, here L1.
    EXPECT_TRUE(legs.locate(Log_No, QStringLiteral("8")));
    EXPECT_EQ(legs.field(From)->asString(), QStringLiteral("KAAA"));
}

// Instantiates the fixture's tests once for each backend.
WG_BOTH_BACKENDS(GeneratedNamesInUse);

} // namespace
