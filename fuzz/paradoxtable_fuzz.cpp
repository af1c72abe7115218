// The old single-user tables (Paradox, through pxlib): any bytes as NAME.DB of the folder being
// imported, read into an empty database as the data manager's import reads it.

#include "fuzzinput.h"

#include "dbstructure/legacyimport.h"
#include "platform/db/connection.h"

#include <QFileInfo>

using namespace wg;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeInput(QStringLiteral("PILOTS.DB"), data, size);
    const auto target = db::Connection::openMemory();
    // The import logs a table it cannot read or make and goes on with the next: it throws
    // nothing, so any exception here is a finding.
    LegacyImport::importTable(*target, QFileInfo(path).absolutePath(), QStringLiteral("PILOTS"), [](const QString&) {});
    return 0;
}
