#include "stamps.h"

#include "lockretry.h"
#include "platform/db/dberror.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"

namespace wg {

void SetModifiedBy(db::Table& table, const QString& userName)
{
    const QString user = userName.trimmed();
    table.field(kModifiedField)->setValue(os::Clock::nowUtc());
    table.field(kModifiedByField)->setValue(user.isEmpty() ? QStringLiteral("(unknown)") : user);
}

void UpdateCurSync(db::Table& curSync)
{
    curSync.first();
    if (curSync.isEmpty()) {
        curSync.append();
    } else if (!EditWithRetry(curSync, 2, false)) {
        return;
    }
    curSync.field(tbl::CURSYNC::Last_PilotLog_Update)->setValue(os::Clock::nowUtc());
    try {
        curSync.post();
    } catch (const db::DbError& e) {
        // Data busy with another workstation's writing past the engine's wait is left alone
        // like a lock: the stamp is a hint, and the posting it follows is stored already.
        if (e.code() != db::ErrorCode::RecordLocked)
            throw;
        curSync.cancel();
    }
}

} // namespace wg
