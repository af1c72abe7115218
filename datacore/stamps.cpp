#include "stamps.h"

#include "lockretry.h"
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
    curSync.post();
}

} // namespace wg
