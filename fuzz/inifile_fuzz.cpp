// Settings files: any text as the alias file and the other INI files, read for the keys the
// programs ask for; a data location registered into it reads back as registered, whatever
// else the file holds.

#include "fuzzinput.h"

#include "dbstructure/aliasregistry.h"
#include "platform/os/folders.h"
#include "platform/os/profile.h"

#include <QFileInfo>

using namespace wg;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = fuzz::writeInput(QStringLiteral("ads.ini"), data, size);
    os::Folders::setConfigFolder(QFileInfo(file).absolutePath());
    QString location;
    TableType type = TableType::ADT;
    GetAliasPath(kDataAlias, location, type);
    GetAliasPath(QStringLiteral("WGPROGRAM"), location);
    // Keys of the other files, read through the same routines.
    os::profile::readInt(file, QStringLiteral("System"), QStringLiteral("DBVersion"), 0);
    os::profile::readString(file, QStringLiteral("Defaults"), QStringLiteral("WGKey"), QString());
    os::profile::readInt(file, QStringLiteral("frmMain"), QStringLiteral("Left"), 0);

    const QString registered = QStringLiteral("/srv/wingledger/Data/");
    if (!SetAliasPath(kDataAlias, registered, TableType::CDX))
        return 0; // the file could not be written: nothing to read back
    if (!GetAliasPath(kDataAlias, location, type) || location != registered || type != TableType::CDX)
        fuzz::finding(QStringLiteral("the alias file gives back \"%1\" for the data location just registered").arg(location));
    return 0;
}
