#include "reportrole.h"

#include "reportquerylimits.h"
#include "reportsqlcheck.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"

namespace wg {

namespace {

bool roleExists(db::Connection& c, const QString& role)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {role}).toInt() > 0;
}

// One statement that may be refused for want of rights: the rest goes on.
bool tryRun(db::Connection& c, const QString& sql)
{
    try {
        c.run(sql);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void ReportRole::Prepare(db::Connection& c)
{
    if (c.backend() != db::Backend::PostgreSQL || c.inTransaction())
        return;
    try {
        const QString role = ReportQueryLimits::ServerRole();
        const QString quoted = db::Dialect::quoteIdent(role);
        // Another workstation may make it at the same moment: then it is there.
        if (!roleExists(c, role) && !tryRun(c, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoted)) && !roleExists(c, role))
            return;
        tryRun(c, QStringLiteral("GRANT %1 TO CURRENT_USER").arg(quoted));
        const QString schema = db::Dialect::quoteIdent(c.scalar(QStringLiteral("SELECT current_schema()")).toString());
        if (!tryRun(c, QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(schema, quoted)))
            return;
        for (const QString& table : ReportSqlCheck::Shipped().readableTables())
            if (c.scalar(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {schema + QLatin1Char('.') + db::Dialect::quoteIdent(table)}).toBool())
                tryRun(c, QStringLiteral("GRANT SELECT ON %1.%2 TO %3").arg(schema, db::Dialect::quoteIdent(table), quoted));
    } catch (const std::exception&) {
        // A server that cannot be asked keeps what it has; report queries still run read-only.
    }
}

} // namespace wg
