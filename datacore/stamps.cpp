#include "stamps.h"

#include "platform/db/connection.h"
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
    // One statement that waits for the engine rather than a record lock that can be refused:
    // a stamp skipped would leave other workstations showing currency from before the change.
    db::Connection& connection = *curSync.connection();
    const QVariant now = db::Dialect::toStorage(db::FieldType::Timestamp, os::Clock::nowUtc());
    QSqlQuery& q = connection.run(QStringLiteral("UPDATE %1 SET %2 = %3")
                                      .arg(db::Dialect::quoteIdent(tbl::CURSYNC::TableName),
                                           db::Dialect::column(tbl::CURSYNC::Last_PilotLog_Update),
                                           connection.dialect().typedParam(db::ValueKind::Timestamp)),
                                  {now});
    const int stamped = q.numRowsAffected();
    q.finish();
    connection.noteWrite(tbl::CURSYNC::TableName);
    if (stamped > 0) {
        if (curSync.isActive())
            curSync.refresh();
        return;
    }
    curSync.first();
    curSync.append();
    curSync.field(tbl::CURSYNC::Last_PilotLog_Update)->setValue(os::Clock::nowUtc());
    curSync.post();
}

} // namespace wg
