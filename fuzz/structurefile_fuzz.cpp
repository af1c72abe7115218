// The structure file: read from its path and checked whole, then each table it describes made
// on an empty database and compared back, as the structure check makes a missing table.

#include "fuzzinput.h"

#include "dbstructure/structurefile.h"
#include "dbstructure/tablestructure.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <exception>

using namespace wg;

namespace {
// The alias of the file's own ALIAS line, as the list builder takes it: checking it against
// another alias is one comparison, and a fixed alias would stop most inputs there.
QString ownAlias(const QStringList& lines)
{
    int index = 0;
    bool end = false;
    for (;;) {
        const StructureStatement s = NextStatement(lines, index, end);
        if (end)
            return {};
        if (s.keyword == QLatin1String("ALIAS"))
            return CommaItem(s.argument, 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ParsedStructure structure;
    try {
        const QStringList lines = ReadStructureFile(fuzz::writeInput(QStringLiteral("wingldgr.ads"), data, size));
        structure = ParseStructure(lines, ownAlias(lines));
    } catch (const std::exception&) {
        return 0; // refused: what a damaged structure file must get
    }
    const auto c = db::Connection::openMemory();
    for (const StructureTable& block : structure.tables) {
        if (block.name.isEmpty())
            continue; // the check passes over a block without a name
        try {
            db::Transaction transaction(*c);
            db::schema::createTable(*c, block.name, db::parseFieldList(block.fields));
            CreateIndexTags(*c, block.name, block.indexes);
            transaction.commit();
            FieldsMatch(*c, block.name, block.fields);
            IndexTagsMatch(*c, block.name, block.indexes);
        } catch (const std::exception&) {
            // a name or an expression the engine refuses
        }
    }
    return 0;
}
