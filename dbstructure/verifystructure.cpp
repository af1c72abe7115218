/*
 * Checks each table described in a structure file against the stored tables of an alias's location
 * and, when changes are allowed, creates, re-tags or rebuilds it to match. VerifyDatabaseStructure
 * parses the whole file, resolves and registers the location, prepares the backup folder and opens
 * a connection if none is given. It then runs verifyTable on each block in file order, and that
 * step decides what is needed through needOf. Progress text goes to one process-wide hook, and
 * hooks added with AddStructureBuiltHook run after a fully successful run that allowed changes.
 */
#include "verifystructure.h"

#include "aliasregistry.h"
#include "datacore/paths.h"
#include "structurefile.h"
#include "tablestructure.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/tablefile.h"
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <optional>

namespace wg {

namespace {

StructureProgressHook& progressHook()
{
    // A function-local static, so the hook exists before any caller sets it and is shared by every
    // verification in the process.
    static StructureProgressHook hook;
    return hook;
}

void report(const QString& text)
{
    if (progressHook())
        progressHook()(text);
}

// Creates the table from the block, with its tags, in one transaction.
void createFromBlock(db::Connection& c, const StructureTable& block)
{
    db::schema::createTable(c, block.name, db::parseFieldList(block.fields));
    report(QCoreApplication::translate("VerifyStructure", "...creating index tags"));
    CreateIndexTags(c, block.name, block.indexes);
}

// What the stored table lacks to match its block.
enum class Need { Nothing, Creation, IndexTags, Rebuild };

Need needOf(db::Connection& c, const StructureTable& block)
{
    // The checks run in this order: existence, then fields, then tags. A table whose fields differ
    // is rebuilt with its tags, so its tags are not checked separately.
    if (!db::schema::tableExists(c, block.name))
        return Need::Creation;
    if (!FieldsMatch(c, block.name, block.fields))
        return Need::Rebuild;
    return IndexTagsMatch(c, block.name, block.indexes) ? Need::Nothing : Need::IndexTags;
}

bool verifyTable(db::Connection& c, const StructureTable& block, const QString& backupFolder, bool changesAllowed)
{
    // A block without a name fails verification, and that ends the whole run.
    if (block.name.isEmpty())
        return false;
    report(QCoreApplication::translate("VerifyStructure", "Verifying %1...").arg(block.name));
    // Checked in shared use, so that a program at work on the data does not keep another from
    // starting; only a change takes the table for itself, and looks again once it has it.
    std::optional<db::TableUse> use(std::in_place, c, block.name, false);
    Need need = needOf(c, block);
    if (need == Need::Nothing)
        return true;
    if (changesAllowed) {
        // The shared use is released before the exclusive one is taken. needOf then runs again,
        // because another program may have changed the table in between.
        use.reset();
        use.emplace(c, block.name, true);
        need = needOf(c, block);
        if (need == Need::Nothing)
            return true;
    }

    if (need == Need::Creation) {
        report(QCoreApplication::translate("VerifyStructure", "--table not found"));
        if (!changesAllowed)
            return false;
        report(QCoreApplication::translate("VerifyStructure", "...creating table"));
        db::Transaction transaction(c);
        createFromBlock(c, block);
        transaction.commit();
        return true;
    }

    if (need == Need::IndexTags) {
        if (!changesAllowed)
            return false;
        report(QCoreApplication::translate("VerifyStructure", "--index tags need updating"));
        report(QCoreApplication::translate("VerifyStructure", "...updating index tags"));
        // The table is saved before its tags are replaced, so the backup holds the state from
        // before the change.
        CopyTableFiles(c, block.name, backupFolder);
        db::Transaction transaction(c);
        CreateIndexTags(c, block.name, block.indexes);
        transaction.commit();
        return true;
    }

    if (!changesAllowed)
        return false;
    report(QCoreApplication::translate("VerifyStructure", "--table structure needs updating"));
    report(QCoreApplication::translate("VerifyStructure", "...backing up files"));
    CopyTableFiles(c, block.name, backupFolder);
    // The rebuild runs in one transaction: a failure leaves the table as it was,
    // not half rebuilt.
    db::Transaction transaction(c);
    DeleteTableFiles(c, block.name);
    report(QCoreApplication::translate("VerifyStructure", "...updating table structure"));
    createFromBlock(c, block);
    report(QCoreApplication::translate("VerifyStructure", "...copying data from backup"));
    // The records come back from the file just saved by CopyTableFiles. That is why the copy must
    // run before DeleteTableFiles drops the table.
    const auto backup = db::Connection::openTableFile(QDir(backupFolder).filePath(db::tablefile::fileName(block.name)));
    db::schema::copyRecords(*backup, block.name, c, block.name);
    transaction.commit();
    return true;
}

QString resolveDefaultLocation(const QString& folder)
{
    // Server locations and absolute paths are kept as given. A relative folder such as "Data" is
    // placed under the application's data folder. A delimiter is added in both cases.
    if (!IsLocalPath(folder) || QDir::isAbsolutePath(folder))
        return AddPathDelimiter(folder);
    return AddPathDelimiter(QDir(os::Folders::dataFolder()).filePath(folder));
}

} // namespace

void SetStructureProgressHook(StructureProgressHook hook) { progressHook() = std::move(hook); }

namespace {
QList<StructureBuiltHook>& builtHooks()
{
    static QList<StructureBuiltHook> hooks;
    return hooks;
}
} // namespace

void AddStructureBuiltHook(StructureBuiltHook hook) { builtHooks().append(std::move(hook)); }

bool VerifyDatabaseStructure(const QString& alias, const QString& structureFile, bool changesAllowed,
                             db::Connection* connection)
{
    // The whole file is read and checked before anything changes: a malformed file
    // changes no table.
    const ParsedStructure structure = ParseStructure(ReadStructureFile(structureFile), alias);
    // The ALIAS line's second comma item is the default location and its third is the table type
    // letter. They are used only when the alias is not yet registered; otherwise GetAliasPath
    // overwrites both.
    QString location = resolveDefaultLocation(CommaItem(structure.aliasArgument, 2));
    TableType type = tableTypeFromLetter(CommaItem(structure.aliasArgument, 3));
    if (!GetAliasPath(alias, location, type))
        SetAliasPath(alias, location, type);
    const QString backupFolder = BackupFolder(location);
    // Only a local location is created as a folder. The backup folder is created even for a
    // check-only run.
    if (IsLocalPath(location))
        QDir().mkpath(location);
    QDir().mkpath(backupFolder);

    // The connection opened here is owned by this function and closed on return. A connection
    // passed in by the caller stays the caller's.
    std::unique_ptr<db::Connection> own;
    db::Connection* c = connection;
    if (!c) {
        own = db::Connection::open(location);
        c = own.get();
    }
    for (const StructureTable& block : structure.tables)
        if (!verifyTable(*c, block, backupFolder, changesAllowed))
            return false;
    if (changesAllowed)
        for (const StructureBuiltHook& hook : builtHooks())
            hook(*c);
    return true;
}

} // namespace wg
