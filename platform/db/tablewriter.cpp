// The table object's writes: edit, insert, post, cancel and delete, with the record
// lock held from edit to post or cancel.

#include "table.h"

#include "tableparts.h"

namespace wg::db {

using namespace tableparts;

// ---- editing ------------------------------------------------------------------------

void Table::checkBrowseMode()
{
    // Leaves edit or insert before another step: onUpdateRecord runs first so a handler can still
    // change the buffer, then a modified record is posted and an unmodified one cancelled, post
    // running onUpdateRecord again.
    requireActive();
    if (!isEditing())
        return;
    if (events.onUpdateRecord)
        events.onUpdateRecord(*this);
    if (m_modified)
        post();
    else
        cancel();
}

void Table::edit()
{
    ensurePositioned();
    requireActive();
    if (isEditing())
        return;
    if (m_readOnly)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 is read-only").arg(m_sqlName));
    if (!m_hasRecord)
        throw DbError(ErrorCode::General, QStringLiteral("Cannot edit: the table is empty"));
    if (events.beforeEdit)
        events.beforeEdit(*this);
    // The lock is taken before the reread, so editing starts from a copy read while this table
    // holds the record; any failure below releases it and leaves the table in browse mode.
    lockCurrentRecord();
    try {
        // Edits start from the engine's copy, never from what was read earlier.
        const std::optional<Row> fresh = fetchByRowId(m_rowId);
        if (!fresh)
            throw DbError(ErrorCode::General, QStringLiteral("The record was deleted by another user"));
        setCurrent(*fresh);
    } catch (...) {
        releaseRecordLock();
        throw;
    }
    // writeRecord sends only fields that differ from this snapshot, and cancel restores it.
    m_original = m_buffer;
    m_modified = false;
    m_state = State::Edit;
    notifyState();
    notifyData(nullptr);
    if (events.afterEdit)
        events.afterEdit(*this);
}

void Table::insert()
{
    ensurePositioned();
    requireActive();
    if (m_readOnly)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 is read-only").arg(m_sqlName));
    // A pending edit or insert is first posted, if modified, or cancelled.
    checkBrowseMode();
    if (events.beforeInsert)
        events.beforeInsert(*this);
    // Cancel returns to this row, and post anchors on it when the new record cannot be read back;
    // nullopt when the table had no record.
    m_beforeInsert = m_hasRecord ? std::optional<Row>(m_current) : std::nullopt;
    m_original = m_buffer;
    for (auto& v : m_buffer)
        v = QVariant();
    m_state = State::Insert;
    m_modified = false;
    // A detail table takes the master's current values into its link fields, paired by position up
    // to the shorter list: two detail fields and three master values use only the first two
    // values.
    if (m_master && m_master->isActive() && !m_master->isEmpty()) {
        const QVariantList values = masterValues();
        for (int i = 0; i < m_detailFields.size() && i < values.size(); ++i) {
            Field* f = field(m_detailFields[i]);
            m_buffer[f->m_slot] = f->normalized(values[i]);
        }
    }
    // A failing handler or derived-field computation cancels the insert, back to the earlier row,
    // before the error is rethrown.
    try {
        if (events.onNewRecord)
            events.onNewRecord(*this);
        computeDerivedFields();
    } catch (...) {
        cancel();
        throw;
    }
    notifyState();
    notifyData(nullptr);
    if (events.afterInsert)
        events.afterInsert(*this);
}

void Table::writeRecord()
{
    // Only the first m_dataFieldCount buffer slots are stored: all of them on insert, only the
    // changed ones on update.
    const Dialect& dialect = m_connection->dialect();
    QVariantList params;
    if (m_state == State::Insert) {
        QStringList columns;
        QStringList values;
        std::optional<Transaction> numbering;
        QList<const FieldDef*> givenNumbers;
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const FieldDef& def = m_defs[i];
            columns << Dialect::column(def.name);
            values << dialect.typedParam(valueKind(def.type));
            // A null AutoInc field takes the dialect's next number; if numbering needs a write
            // transaction and none is open, one is opened once for all such fields and committed
            // after the insert and sync.
            if (def.type == FieldType::AutoInc && m_buffer[i].isNull()) {
                // An outer transaction is left alone: a refused insert must not doom it.
                if (!numbering && dialect.numbersInWriteTransaction() && !m_connection->inTransaction())
                    numbering.emplace(*m_connection);
                params << dialect.nextAutoInc(*m_connection, m_sqlName, def);
                continue;
            }
            // A caller-given AutoInc value is stored as is, and its field goes to syncAutoInc once
            // the row exists.
            if (def.type == FieldType::AutoInc)
                givenNumbers << &def;
            params << Dialect::toStorage(def.type, m_buffer[i]);
        }
        QSqlQuery& q = m_connection->run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                             .arg(Dialect::quoteIdent(m_sqlName), columns.join(QStringLiteral(", ")),
                                                  values.join(QStringLiteral(", ")), Dialect::rowIdColumn()),
                                         params);
        // With no RETURNING row the id becomes -1, which post then tries to read back.
        m_rowId = q.next() ? q.value(0).toLongLong() : -1;
        q.finish();
        for (const FieldDef* def : givenNumbers)
            dialect.syncAutoInc(*m_connection, m_sqlName, *def);
        if (numbering)
            numbering->commit();
    } else {
        // Only the fields changed here are written: another table object of this
        // connection may have changed others of the same record meanwhile.
        QStringList sets;
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const FieldDef& def = m_defs[i];
            // With fields a, b and c where only b changed, this builds an UPDATE with SET b = ?
            // and parameters [b, row id]; with none changed, no statement runs.
            if (m_buffer[i] == m_original.value(i))
                continue;
            sets << Dialect::column(def.name) + QStringLiteral(" = ") + dialect.typedParam(valueKind(def.type));
            params << Dialect::toStorage(def.type, m_buffer[i]);
        }
        if (sets.isEmpty())
            return;
        params << m_rowId;
        QSqlQuery& q = m_connection->run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                             .arg(Dialect::quoteIdent(m_sqlName), sets.join(QStringLiteral(", ")),
                                                  Dialect::rowIdColumn()),
                                         params);
        const int affected = q.numRowsAffected();
        q.finish();
        // No affected row means no record exists any more under this id.
        if (affected == 0)
            throw DbError(ErrorCode::General, QStringLiteral("The record was deleted by another user"));
    }
    m_connection->noteWrite(m_sqlName);
}

void Table::post()
{
    requireActive();
    if (!isEditing())
        return;
    if (events.onUpdateRecord)
        events.onUpdateRecord(*this);
    // The transaction, when used, wraps beforePost and the write, so statements a beforePost
    // handler runs belong to it.
    std::optional<Transaction> transaction;
    if (m_writesInTransaction)
        transaction.emplace(*m_connection);
    if (events.beforePost)
        events.beforePost(*this);
    for (;;) {
        try {
            writeRecord();
            break;
        } catch (const DbError& error) {
            // A failed statement ends a server's transaction: it is rolled back before the
            // handlers, which may read, and nothing is retried inside one.
            const bool ownTransaction = transaction.has_value();
            if (transaction) {
                try {
                    transaction->rollback();
                } catch (const DbError&) {
                    // the engine's own error is the one to tell
                }
            }
            const PostErrorAction action = events.onPostError.first(PostErrorAction::Fail, *this, error);
            // Retry runs writeRecord again with the buffer as the handler left it, but only while
            // still editing and only when this post opened no transaction, as that one is already
            // rolled back. Abort becomes SilentAbort, which guarded swallows without a box; any
            // other answer rethrows the engine's error.
            if (action == PostErrorAction::Retry && isEditing() && !ownTransaction)
                continue;
            if (action == PostErrorAction::Abort)
                throw SilentAbort();
            throw;
        }
    }
    // Committed before the record leaves edit: a refused commit leaves it in edit, unstored.
    if (transaction)
        transaction->commit();
    // The lock is released after any commit; the page is then dropped and the stored record read
    // back by id.
    releaseRecordLock();
    const bool wasInsert = m_state == State::Insert;
    m_state = State::Browse;
    m_modified = false;
    invalidatePage();
    const std::optional<Row> row = fetchByRowId(m_rowId);
    const std::optional<Row> anchor = wasInsert ? m_beforeInsert : std::optional<Row>(m_current);
    m_beforeInsert.reset();
    // A record no longer found shows the neighbour of the row shown before the insert or of the
    // edited row, else the first record; an edit that takes the record out of the view, for
    // example, lands beside its old position.
    if (row)
        moveTo(row);
    else if (anchor)
        resyncAround(*anchor); // the record left this view: its neighbour shows
    else
        positionFirst();
    notifyState();
    notifyData(nullptr);
    if (events.afterPost)
        events.afterPost(*this);
}

void Table::cancel()
{
    requireActive();
    if (!isEditing())
        return;
    if (events.beforeCancel)
        events.beforeCancel(*this);
    const bool wasInsert = m_state == State::Insert;
    releaseRecordLock();
    m_state = State::Browse;
    m_modified = false;
    if (wasInsert) {
        // An insert is dropped by rereading the earlier row by id; if it is gone or there was
        // none, the first record shows.
        const std::optional<Row> back = m_beforeInsert ? fetchByRowId(m_beforeInsert->rowId) : std::nullopt;
        m_beforeInsert.reset();
        if (back)
            moveTo(back);
        else
            positionFirst();
    } else {
        // An edit gets back the engine's copy read when edit started.
        m_buffer = m_original;
    }
    notifyState();
    notifyData(nullptr);
    if (events.afterCancel)
        events.afterCancel(*this);
}

void Table::deleteRecord()
{
    ensurePositioned();
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_readOnly)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 is read-only").arg(m_sqlName));
    if (!m_hasRecord)
        throw DbError(ErrorCode::General, QStringLiteral("Cannot delete: the table is empty"));
    std::optional<Transaction> transaction;
    if (m_writesInTransaction)
        transaction.emplace(*m_connection);
    if (events.beforeDelete)
        events.beforeDelete(*this);
    if (events.beforeScroll)
        events.beforeScroll(*this);
    // In edit the held lock is reused; otherwise one is taken just for the delete.
    const bool lockedHere = !m_holdsRecordLock;
    if (lockedHere)
        lockCurrentRecord();
    try {
        m_connection->run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Dialect::quoteIdent(m_sqlName), Dialect::rowIdColumn()),
                          {m_rowId});
    } catch (...) {
        // An edit keeps its own lock; only the one taken for the delete goes.
        if (lockedHere)
            releaseRecordLock();
        throw;
    }
    m_connection->noteWrite(m_sqlName);
    if (transaction)
        transaction->commit();
    // Any lock on the record is released after the commit, an edit's included, and the state
    // returns to browse, so a delete also ends an edit; the deleted row's values anchor the
    // resync.
    releaseRecordLock();
    const Row anchor = m_current;
    m_state = State::Browse;
    m_modified = false;
    invalidatePage();
    resyncAround(anchor);
    notifyState();
    notifyData(nullptr);
    if (events.afterDelete)
        events.afterDelete(*this);
    if (events.afterScroll)
        events.afterScroll(*this);
}

void Table::lockCurrentRecord()
{
    if (!m_connection->tryLockRecord(m_sqlName, m_rowId))
        throw DbError(ErrorCode::RecordLocked, QStringLiteral("The record is locked by another user"));
    m_holdsRecordLock = true;
    // Release unlocks this recorded id, even if m_rowId has moved since.
    m_lockedRowId = m_rowId;
}

void Table::releaseRecordLock()
{
    // With no lock held this does nothing, so post, cancel and the error paths can call it
    // unconditionally.
    if (m_holdsRecordLock) {
        m_connection->unlockRecord(m_sqlName, m_lockedRowId);
        m_holdsRecordLock = false;
    }
}

} // namespace wg::db
