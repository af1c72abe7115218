// Portable table files (list archives, backups, the report list): any bytes as a file read into
// a database, then its records read through a table object in every order the file names.

#include "fuzzinput.h"

#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/db/tablefile.h"

#include <exception>

using namespace wg;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Written afresh each time: opening a table file writes into it (its journal and catalog).
    const QString path = fuzz::writeInput(QStringLiteral("TABLE.wgt"), data, size);
    try {
        const auto target = db::Connection::openMemory();
        const QString name = db::tablefile::importTable(path, *target);
        db::Table rows(target.get(), name);
        rows.setReadOnly(true);
        rows.open();
        const auto readAll = [&rows] {
            for (rows.first(); !rows.eof(); rows.next())
                for (const auto& field : rows.fields())
                    field->asString();
        };
        readAll();
        // The tags' keys and conditions came from the file too.
        for (const db::IndexDef& index : db::schema::tableIndexes(*target, name)) {
            rows.setIndexName(index.tag);
            readAll();
        }
    } catch (const std::exception&) {
        // refused: not a table file, or one whose definitions do not read
    }
    return 0;
}
