#include "cascade.h"

#include "commonroutines.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"

#include <QCoreApplication>
#include <memory>

namespace wg {

bool IsReferenced(db::Connection& connection, const QString& key, const QString& tableName, const QString& fieldName)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return false;
    db::Table table(&connection, tableName);
    table.open();
    return table.locate(fieldName, trimmed);
}

void OpenCascadeTable(db::Table& table, db::Connection& connection, const QString& tableName,
                      const QString& filterText, bool open)
{
    table.close();
    table.setConnection(&connection);
    table.setTableName(tableName);
    table.setFilter(filterText);
    table.setFiltered(!filterText.trimmed().isEmpty());
    if (open)
        table.open();
}

void ReplaceKeyInTable(db::Table& table, const QString& fieldName, const QVariant& newValue)
{
    table.first();
    while (!table.eof()) {
        const db::Bookmark rewritten = table.bookmark();
        table.edit();
        table.field(fieldName)->setValue(newValue);
        table.post();
        table.first();
        // A filter that does not exclude the new value would otherwise loop for ever.
        if (!table.eof() && table.bookmark() == rewritten)
            throw db::DbError(db::ErrorCode::General,
                              QStringLiteral("Records of %1 keep matching after their key was replaced")
                                  .arg(table.tableName()));
    }
}

bool CascadeDelete(db::Table& master, const QString& keyField, const QList<db::Table*>& details,
                   const QList<KeyReference>& keepers)
{
    const QString key = master.field(keyField)->asString().trimmed();
    for (const KeyReference& ref : keepers) {
        if (IsReferenced(*master.connection(), key, ref.table, ref.field)) {
            ShowError(
                QCoreApplication::translate("Cascade", "Item is referenced elsewhere in the database. Unable to erase"));
            return false;
        }
    }

    BusyCursor busy;
    for (db::Table* detail : details)
        detail->disableControls();
    bool deleted = false;
    try {
        db::Transaction transaction(*master.connection());
        for (db::Table* detail : details) {
            detail->first();
            while (!detail->isEmpty()) {
                detail->deleteRecord();
                detail->first();
            }
        }
        master.deleteRecord();
        transaction.commit();
        deleted = true;
    } catch (const std::exception&) {
        deleted = false;
    }
    for (db::Table* detail : details)
        detail->enableControls();
    if (!deleted) {
        // The rollback restored the rows; show them again.
        master.refresh();
        for (db::Table* detail : details)
            detail->refresh();
        ShowError(QCoreApplication::translate("Cascade", "Record deletion failed. Try again later."));
    }
    return deleted;
}

void FollowKeyChanges(db::Table& table, const QString& keyField,
                      std::function<void(const QString& oldKey, const QString& newKey)> renamed, const QObject* context)
{
    auto before = std::make_shared<QString>(); // the key when editing began; empty for a new record
    table.events.beforeInsert.add(db::EventPhase::Rules, [before](db::Table&) { before->clear(); }, context);
    table.events.beforeEdit.add(db::EventPhase::Rules, [before, keyField](db::Table& t) {
        *before = t.field(keyField)->asString();
    }, context);
    table.events.afterPost.add(db::EventPhase::Rules, [before, keyField, renamed = std::move(renamed)](db::Table& t) {
        const QString oldKey = std::exchange(*before, QString());
        const QString newKey = t.field(keyField)->asString();
        if (!oldKey.isEmpty() && newKey != oldKey)
            renamed(oldKey, newKey);
    }, context);
}

void RefuseDuplicateKeys(db::Table& table, const QString& message, const QObject* context)
{
    table.events.onPostError.add(db::EventPhase::Rules, [message](db::Table& t, const db::DbError& e) {
        if (e.code() != db::ErrorCode::DuplicateKey)
            return db::PostErrorAction::Fail;
        ShowError(message);
        t.cancel();
        return db::PostErrorAction::Abort;
    }, context);
}

} // namespace wg
