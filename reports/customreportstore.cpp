/*
 * Keeps custom report templates in a folder tree stored in two tables, RBFOLDER for folders and
 * RBITEM for report items. Reads go through SQL queries; writes go through db::Table rows that
 * openWhere narrows to one id. Names are trimmed, limited to 60 characters and unique within a
 * folder in any letter case, and writes check first that their folder still exists. Folder moves
 * and deletes walk the parent links in memory, with a step bound or a visited check so a damaged
 * tree cannot loop.
 */
#include "customreportstore.h"

#include "reportrows.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"

namespace wg {

namespace {

const QString kFolders = QStringLiteral("RBFOLDER");
const QString kItems = QStringLiteral("RBITEM");
constexpr int kNameLength = 60;

// A table of the tree narrowed to the rows whose whole-number field holds the value.
void openWhere(db::Table& table, db::Connection& connection, const QString& name, const QString& field, int value)
{
    table.setConnection(&connection);
    table.setTableName(name);
    // value is an integer, so the filter text holds only the field name and digits.
    table.setFilter(QStringLiteral("%1 = %2").arg(field).arg(value));
    table.setFiltered(true);
    table.open();
}

} // namespace

CustomReportStore::CustomReportStore(db::Connection& connection)
    : m_connection(connection)
{
}

QList<ReportFolder> CustomReportStore::folders() const
{
    // Folders are sorted by name in any letter case, ties by id, and names come back trimmed.
    const auto rows = QueryRows(m_connection, QStringLiteral("SELECT FolderId, Name, ParentId FROM RBFOLDER ORDER BY UPPER(Name), FolderId"));
    QList<ReportFolder> list;
    for (qsizetype i = 0; i < rows->size(); ++i)
        list.append({rows->value(i, QStringLiteral("FolderId")).toInt(), rows->value(i, QStringLiteral("Name")).toString().trimmed(),
                     rows->value(i, QStringLiteral("ParentId")).toInt()});
    return list;
}

QList<ReportItem> CustomReportStore::items(int folderId) const
{
    const auto rows = QueryRows(m_connection,
                                QStringLiteral("SELECT ItemId, FolderId, Name, Size, Modified FROM RBITEM "
                                               "WHERE FolderId = ? AND ItemType = ? ORDER BY UPPER(Name), ItemId"),
                                {folderId, kReportType});
    QList<ReportItem> list;
    for (qsizetype i = 0; i < rows->size(); ++i)
        list.append({rows->value(i, QStringLiteral("ItemId")).toInt(), rows->value(i, QStringLiteral("FolderId")).toInt(),
                     rows->value(i, QStringLiteral("Name")).toString().trimmed(), rows->value(i, QStringLiteral("Size")).toInt(),
                     rows->value(i, QStringLiteral("Modified")).toDateTime()});
    return list;
}

QString CustomReportStore::folderPath(int folderId) const
{
    const QList<ReportFolder> all = folders();
    QStringList names;
    // A damaged tree with a cycle must not loop for ever.
    for (int id = folderId, steps = 0; id != kTopFolder && steps <= all.size(); ++steps) {
        const auto it = std::find_if(all.cbegin(), all.cend(), [id](const ReportFolder& f) { return f.id == id; });
        if (it == all.cend())
            break;
        names.prepend(it->name);
        id = it->parentId;
    }
    return names.join(QLatin1Char('\\'));
}

QString CustomReportStore::checkedName(const QString& name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw db::RuleError(tr("A name is required."));
    // The limit applies after trimming, so spaces around a 60-character name are allowed.
    if (trimmed.size() > kNameLength)
        throw db::RuleError(tr("A name may have at most %1 characters.").arg(kNameLength));
    return trimmed;
}

bool CustomReportStore::folderNameTaken(int parentId, const QString& name, int exceptId) const
{
    for (const ReportFolder& f : folders())
        if (f.parentId == parentId && f.id != exceptId && f.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int CustomReportStore::itemIdByName(int folderId, const QString& name) const
{
    for (const ReportItem& i : items(folderId))
        if (i.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i.id;
    return 0;
}

void CustomReportStore::requireFolder(int folderId) const
{
    // The top folder has no row and always counts as existing.
    if (folderId == kTopFolder)
        return;
    const QList<ReportFolder> all = folders();
    if (std::none_of(all.cbegin(), all.cend(), [folderId](const ReportFolder& f) { return f.id == folderId; }))
        throw db::RuleError(tr("The folder no longer exists."));
}

int CustomReportStore::createFolder(int parentId, const QString& name)
{
    const QString folderName = checkedName(name);
    requireFolder(parentId);
    if (folderNameTaken(parentId, folderName, 0))
        throw db::RuleError(tr("A folder named \"%1\" already exists here.").arg(folderName));
    db::Table table(&m_connection, kFolders);
    table.open();
    table.append();
    table.field(QStringLiteral("Name"))->setValue(folderName);
    table.field(QStringLiteral("ParentId"))->setValue(parentId);
    table.post();
    // The id is read from the row after post.
    return table.field(QStringLiteral("FolderId"))->asInteger();
}

void CustomReportStore::renameFolder(int folderId, const QString& name)
{
    const QString folderName = checkedName(name);
    db::Table table;
    openWhere(table, m_connection, kFolders, QStringLiteral("FolderId"), folderId);
    if (table.isEmpty())
        throw db::RuleError(tr("The folder no longer exists."));
    // Siblings are judged under the parent stored in the row.
    if (folderNameTaken(table.field(QStringLiteral("ParentId"))->asInteger(), folderName, folderId))
        throw db::RuleError(tr("A folder named \"%1\" already exists here.").arg(folderName));
    table.edit();
    table.field(QStringLiteral("Name"))->setValue(folderName);
    table.post();
}

void CustomReportStore::moveFolder(int folderId, int newParentId)
{
    requireFolder(newParentId);
    const QList<ReportFolder> all = folders();
    // The walk goes up from the new parent, and meeting the moved folder means a move into itself
    // or below it: moving 3 into 7 is refused when 7's parent is 3. A missing parent counts as the
    // top, and the step bound stops a cycle.
    for (int id = newParentId, steps = 0; id != kTopFolder && steps <= all.size(); ++steps) {
        if (id == folderId)
            throw db::RuleError(tr("A folder cannot be moved into itself or one of its own folders."));
        const auto it = std::find_if(all.cbegin(), all.cend(), [id](const ReportFolder& f) { return f.id == id; });
        id = it == all.cend() ? kTopFolder : it->parentId;
    }
    db::Table table;
    openWhere(table, m_connection, kFolders, QStringLiteral("FolderId"), folderId);
    if (table.isEmpty())
        throw db::RuleError(tr("The folder no longer exists."));
    const QString name = table.field(QStringLiteral("Name"))->asString().trimmed();
    // The folder's stored name must also be free among its new siblings.
    if (folderNameTaken(newParentId, name, folderId))
        throw db::RuleError(tr("A folder named \"%1\" already exists there.").arg(name));
    table.edit();
    table.field(QStringLiteral("ParentId"))->setValue(newParentId);
    table.post();
}

void CustomReportStore::deleteFolder(int folderId)
{
    const QList<ReportFolder> all = folders();
    // Builds a breadth-first list of the folder and every descendant; contains keeps a cycle from
    // adding a folder twice.
    QList<int> doomed{folderId};
    for (qsizetype i = 0; i < doomed.size(); ++i)
        for (const ReportFolder& f : all)
            if (f.parentId == doomed[i] && !doomed.contains(f.id))
                doomed << f.id;
    db::Transaction transaction(m_connection);
    for (int id : doomed) {
        // Items of each folder are deleted before the folder row itself, and every delete is
        // committed together at the end.
        for (const auto& [tableName, field] : {std::pair{kItems, QStringLiteral("FolderId")}, std::pair{kFolders, QStringLiteral("FolderId")}}) {
            db::Table table;
            openWhere(table, m_connection, tableName, field, id);
            // The first row is deleted repeatedly until the filtered table is empty.
            while (!table.isEmpty()) {
                table.first();
                table.deleteRecord();
            }
        }
    }
    transaction.commit();
}

void CustomReportStore::replaceAll(const QList<std::pair<QString, QByteArray>>& reports)
{
    db::Transaction transaction(m_connection);
    // Both tables are emptied before any report is written, and the whole replacement commits
    // once.
    for (const QString& table : {kItems, kFolders})
        m_connection.run(QStringLiteral("DELETE FROM \"%1\"").arg(table));
    for (const auto& [name, templateData] : reports)
        saveItem(kTopFolder, name, templateData);
    transaction.commit();
}

int CustomReportStore::saveItem(int folderId, const QString& name, const QByteArray& templateData)
{
    const QString itemName = checkedName(name);
    requireFolder(folderId);
    // An item of the same name in the folder is overwritten in place and keeps its id; otherwise a
    // new report row is appended.
    const int existing = itemIdByName(folderId, itemName);
    db::Table table;
    if (existing) {
        openWhere(table, m_connection, kItems, QStringLiteral("ItemId"), existing);
        table.edit();
    } else {
        table.setConnection(&m_connection);
        table.setTableName(kItems);
        table.open();
        table.append();
        table.field(QStringLiteral("FolderId"))->setValue(folderId);
        table.field(QStringLiteral("ItemType"))->setValue(kReportType);
    }
    table.field(QStringLiteral("Name"))->setValue(itemName);
    // Size holds the byte count of the template data, and Modified is stamped in UTC.
    table.field(QStringLiteral("Size"))->setValue(int(templateData.size()));
    table.field(QStringLiteral("Template"))->setValue(templateData);
    table.field(QStringLiteral("Modified"))->setValue(os::Clock::nowUtc());
    table.post();
    // The id of the saved row is read back after post.
    return table.field(QStringLiteral("ItemId"))->asInteger();
}

void CustomReportStore::updateTemplate(int itemId, const QByteArray& templateData)
{
    db::Table table;
    openWhere(table, m_connection, kItems, QStringLiteral("ItemId"), itemId);
    if (table.isEmpty())
        throw db::RuleError(tr("The report no longer exists."));
    table.edit();
    // Only the template, its size and its time change; name and folder stay.
    table.field(QStringLiteral("Size"))->setValue(int(templateData.size()));
    table.field(QStringLiteral("Template"))->setValue(templateData);
    table.field(QStringLiteral("Modified"))->setValue(os::Clock::nowUtc());
    table.post();
}

QByteArray CustomReportStore::loadItem(int itemId) const
{
    db::Table table;
    openWhere(table, m_connection, kItems, QStringLiteral("ItemId"), itemId);
    if (table.isEmpty())
        throw db::RuleError(tr("The report no longer exists."));
    return table.field(QStringLiteral("Template"))->value().toByteArray();
}

ReportItem CustomReportStore::item(int itemId) const
{
    db::Table table;
    openWhere(table, m_connection, kItems, QStringLiteral("ItemId"), itemId);
    if (table.isEmpty())
        throw db::RuleError(tr("The report no longer exists."));
    return {itemId, table.field(QStringLiteral("FolderId"))->asInteger(), table.field(QStringLiteral("Name"))->asString().trimmed(),
            table.field(QStringLiteral("Size"))->asInteger(), table.field(QStringLiteral("Modified"))->value().toDateTime()};
}

void CustomReportStore::renameItem(int itemId, const QString& name)
{
    const QString itemName = checkedName(name);
    const ReportItem current = item(itemId);
    const int other = itemIdByName(current.folderId, itemName);
    // Another item with the name blocks the rename, but the item itself does not, so a change of
    // letter case passes.
    if (other && other != itemId)
        throw db::RuleError(tr("A report named \"%1\" already exists here.").arg(itemName));
    db::Table table;
    openWhere(table, m_connection, kItems, QStringLiteral("ItemId"), itemId);
    table.edit();
    table.field(QStringLiteral("Name"))->setValue(itemName);
    table.post();
}

void CustomReportStore::moveItem(int itemId, int folderId)
{
    requireFolder(folderId);
    const ReportItem current = item(itemId);
    // A same-name item blocks the move only into another folder; moving into its own folder just
    // rewrites FolderId.
    if (itemIdByName(folderId, current.name) && current.folderId != folderId)
        throw db::RuleError(tr("A report named \"%1\" already exists there.").arg(current.name));
    db::Table table;
    openWhere(table, m_connection, kItems, QStringLiteral("ItemId"), itemId);
    table.edit();
    table.field(QStringLiteral("FolderId"))->setValue(folderId);
    table.post();
}

void CustomReportStore::deleteItem(int itemId)
{
    db::Table table;
    openWhere(table, m_connection, kItems, QStringLiteral("ItemId"), itemId);
    // A report that is already gone is not an error.
    if (!table.isEmpty())
        table.deleteRecord();
}

QString CustomReportStore::uniqueItemName(int folderId, const QString& name) const
{
    const QString base = name.trimmed();
    QString candidate = base;
    // When "Budget" is taken this gives "Budget (2)", then "Budget (3)" and so on, always from the
    // trimmed base.
    for (int n = 2; itemIdByName(folderId, candidate); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return candidate;
}

} // namespace wg
