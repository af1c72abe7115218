/*
 * Runs a record edit, a record delete or a named transaction lock through one retry loop. The loop
 * repeats only on the record-locked database error and pauses a second between tries under a busy
 * cursor. EditOrThrow turns a failed silent retry into an exception. The transaction lock turns a
 * refused try into that same error so that the loop repeats it.
 */
#include "lockretry.h"

#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"

#include <QCoreApplication>
#include <functional>

namespace wg {

namespace {
bool withRetry(const std::function<void()>& operation, int attempts, bool showMessage)
{
    // A count of 0 or less still gives one try.
    const int tries = qMax(attempts, 1);
    bool done = false;
    {
        BusyCursor busy;
        for (int attempt = 1; attempt <= tries && !done; ++attempt) {
            try {
                operation();
                done = true;
            } catch (const db::DbError& error) {
                // Any other database error propagates at once and leaves the busy cursor's scope.
                if (error.code() != db::ErrorCode::RecordLocked)
                    throw;
                os::Clock::sleepMs(1000);
            }
        }
    }
    // The block above has ended, so the busy cursor is gone before the warning shows.
    if (!done && showMessage)
        dialogs().message(MessageTone::Warning,
                          QCoreApplication::translate("LockRetry", "Record is locked by another user. Try again later."));
    return done;
}
} // namespace

bool EditWithRetry(db::Table& table, int attempts, bool showMessage)
{
    // A call that returns without error may still leave the table out of edit, so success also
    // needs an actual edit state.
    return withRetry([&table] { table.edit(); }, attempts, showMessage) && table.isEditing();
}

void EditOrThrow(db::Table& table)
{
    if (!EditWithRetry(table, 2, false))
        throw db::DbError(db::ErrorCode::RecordLocked, QStringLiteral("%1: record locked").arg(table.tableName()));
}

bool DeleteWithRetry(db::Table& table, int attempts, bool showMessage)
{
    return withRetry([&table] { table.deleteRecord(); }, attempts, showMessage);
}

bool LockForTransactionWithRetry(db::Connection& connection, const QString& name, int attempts)
{
    return withRetry([&] {
        if (!connection.tryLockForTransaction(name))
            throw db::DbError(db::ErrorCode::RecordLocked, QStringLiteral("%1 is held by another user").arg(name));
    }, attempts, false);
}

} // namespace wg
