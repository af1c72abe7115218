#include "lockretry.h"

#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"

#include <QCoreApplication>
#include <functional>

namespace wg {

namespace {
bool withRetry(const std::function<void()>& operation, int attempts, bool showMessage)
{
    const int tries = qMax(attempts, 1);
    bool done = false;
    {
        BusyCursor busy;
        for (int attempt = 1; attempt <= tries && !done; ++attempt) {
            try {
                operation();
                done = true;
            } catch (const db::DbError& error) {
                if (error.code() != db::ErrorCode::RecordLocked)
                    throw;
                os::Clock::sleepMs(1000);
            }
        }
    }
    if (!done && showMessage)
        dialogs().message(MessageTone::Warning,
                          QCoreApplication::translate("LockRetry", "Record is locked by another user. Try again later."));
    return done;
}
} // namespace

bool EditWithRetry(db::Table& table, int attempts, bool showMessage)
{
    return withRetry([&table] { table.edit(); }, attempts, showMessage) && table.isEditing();
}

bool DeleteWithRetry(db::Table& table, int attempts, bool showMessage)
{
    return withRetry([&table] { table.deleteRecord(); }, attempts, showMessage);
}

} // namespace wg
