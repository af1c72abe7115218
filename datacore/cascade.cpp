/*
 * Keeps key references consistent across tables. It checks whether a key is used, opens filtered
 * detail tables, rewrites a key in every row a filter shows, and deletes a master with its details
 * in one transaction. It can also hook a table's events so that a key edit runs a cascade during
 * the post and a callback after it. Those hooks share one Keys record between beforeInsert,
 * beforeEdit, beforePost and afterPost, so they depend on those events firing in that order for a
 * record.
 */
#include "cascade.h"

#include "commonroutines.h"
#include "lockretry.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"

#include <QCoreApplication>
#include <memory>

namespace wg {

bool IsReferenced(db::Connection& connection, const QString& key, const QString& tableName, const QString& fieldName)
{
    const QString trimmed = key.trimmed();
    // A blank key never counts as referenced.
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
    // The filter is applied only when its text is not blank.
    table.setFiltered(!filterText.trimmed().isEmpty());
    if (open)
        table.open();
}

void ReplaceKeyInTable(db::Table& table, const QString& fieldName, const QVariant& newValue)
{
    // After each rewrite the row is expected to leave the filtered set, so first() moves to the
    // next row, and the loop ends when none are left.
    table.first();
    while (!table.eof()) {
        const db::Bookmark rewritten = table.bookmark();
        // A row that cannot be put in edit mode ends the loop with a RuleError naming the table,
        // the field and the current key.
        if (!EditWithRetry(table, 2, false))
            throw db::RuleError(QCoreApplication::translate("Cascade",
                                                            "A record of %1 (%2 %3) is locked by another user: nothing "
                                                            "was changed. Try again later.")
                                    .arg(table.tableName(), fieldName, table.field(fieldName)->asString()));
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
    // Every keeper table is checked before anything changes; the first one that references the key
    // stops the deletion.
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
            // Each detail row is deleted from the top until the detail table is empty.
            while (!detail->isEmpty()) {
                detail->deleteRecord();
                detail->first();
            }
        }
        // The master goes after its details, in the same transaction, so any failure rolls back
        // the whole deletion.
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

void FollowKeyChanges(db::Table& table, const QString& keyField, KeyChange cascade, KeyChange committed,
                      const QObject* context)
{
    struct Keys {
        QString before; // the key when editing began; empty for a new record
        QString after;  // set once a post has carried a change
    };
    // Shared by all four handlers, so the state lives as long as any handler does.
    auto keys = std::make_shared<Keys>();
    table.setWritesInTransaction(true);
    // A new record starts with an empty before key, so its post never cascades.
    table.events.beforeInsert.add(db::EventPhase::Rules, [keys](db::Table&) { *keys = Keys{}; }, context);
    table.events.beforeEdit.add(db::EventPhase::Rules, [keys, keyField](db::Table& t) {
        *keys = Keys{t.field(keyField)->asString(), QString()};
    }, context);
    table.events.beforePost.add(db::EventPhase::Rules, [keys, keyField, cascade = std::move(cascade)](db::Table& t) {
        keys->after.clear();
        const QString newKey = t.field(keyField)->asString();
        // Cascades only when an existing record with a non-empty key changes that key: going from
        // "A1" to "A2" calls cascade("A1", "A2") before the record is written.
        if (t.state() != db::Table::State::Edit || keys->before.isEmpty() || newKey == keys->before)
            return;
        cascade(keys->before, newKey);
        keys->after = newKey;
    }, context);
    table.events.afterPost.add(db::EventPhase::Rules, [keys, committed = std::move(committed)](db::Table&) {
        // The state is reset here, so a later post cannot reuse keys left from this one, and
        // committed runs only after a cascade.
        const Keys done = std::exchange(*keys, Keys{});
        if (!done.after.isEmpty())
            committed(done.before, done.after);
    }, context);
}

void RefuseDuplicateKeys(db::Table& table, const QString& message, const QObject* context)
{
    table.events.onPostError.add(db::EventPhase::Rules, [message](db::Table& t, const db::DbError& e) {
        // Other errors are left to fail; a duplicate key shows the message, cancels the edit and
        // aborts.
        if (e.code() != db::ErrorCode::DuplicateKey)
            return db::PostErrorAction::Fail;
        ShowError(message);
        t.cancel();
        return db::PostErrorAction::Abort;
    }, context);
}

} // namespace wg
