/*
 * Hooks the route table so a new route gets a fresh entry key and a duplicate route ID is refused.
 * tblRoutesInsert either moves to an existing route or appends a new one. RouteAirports splits a
 * route's text into IDs.
 */
#include "routerules.h"

#include "datacore/cascade.h"
#include "datacore/dmops.h"
#include "datacore/recordkey.h"
#include "platform/db/table.h"
#include "schema/tables.h"

namespace wg {

using namespace tbl::ROUTES;

RouteRules::RouteRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& routes = ops.table(QStringLiteral("tblRoutes"));
    routes.events.afterInsert.add(db::EventPhase::Rules,
                                  [](db::Table& t) { t.field(Entry_No)->setValue(NewRecordKey()); }, this);
    RefuseDuplicateKeys(routes, tr("Route ID already defined!"), this);
}

RouteRules::Insert RouteRules::tblRoutesInsert(const QString& id)
{
    const QString key = id.trimmed().toUpper();
    // A blank ID leaves the table untouched.
    if (key.isEmpty())
        return Insert::Nothing;
    db::Table& routes = m_ops.table(QStringLiteral("tblRoutes"));
    // findKey makes the match the current record.
    if (routes.findKey({key}))
        return Insert::Exists;
    // The append fires afterInsert, which sets Entry_No before Route_No is set; the record is left
    // for the caller to post.
    routes.append();
    routes.field(Route_No)->setValue(key);
    return Insert::Created;
}

QStringList RouteAirports(const QString& text)
{
    QStringList ids;
    QString id;
    bool quoted = false;
    const auto flush = [&] {
        if (!id.isEmpty())
            ids << id;
        id.clear();
    };
    // The quotes toggle quoting and are not kept; for example, A,"B C" D gives A, B C and D, and
    // an unclosed quote takes the rest of the text as one ID.
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char(',') || c.isSpace()))
            flush();
        else
            id += c;
    }
    // This flush adds the last ID, which no separator follows.
    flush();
    return ids;
}

} // namespace wg
