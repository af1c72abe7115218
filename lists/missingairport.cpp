/*
 * Checks an airport identifier typed into a route against the airports table, and lets the user
 * create a missing one in the airport dialog. listed opens a short-lived table of its own,
 * searched by the ID index on the upper-cased identifier. add works on the module's shared
 * airports table instead: it opens it only around the insert and the dialog, and reports the
 * identifier that was actually posted.
 */
#include "missingairport.h"

#include "airportrules.h"
#include "dlgarpt.h"
#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "schema/tables.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"

namespace wg {

MissingAirport::MissingAirport(TdmOps& ops, AirportRules& rules)
    : m_ops(ops)
    , m_rules(rules)
{
}

bool MissingAirport::listed(const QString& id) const
{
    db::Table airports(m_ops.adcOps(), tbl::AIRPORTS::TableName);
    airports.setIndexName(tbl::AIRPORTS::Tag_ByID);
    airports.open();
    return airports.findKey({id.toUpper()});
}

bool MissingAirport::accept(QVariant& value, QWidget* parent)
{
    const QString id = value.toString();
    // An empty entry passes without any lookup. Otherwise the match is made on the upper-cased
    // text, so "kjfk" finds "KJFK".
    if (id.isEmpty() || listed(id))
        return true;
    if (m_ops.AutoPosting || m_ops.CodeUpdate)
        return false;
    dialogs().beep();
    const QString kept = add(id, parent);
    if (kept.isEmpty())
        return false;
    value = kept;
    return true;
}

QString MissingAirport::add(const QString& id, QWidget* parent)
{
    // When the right is refused or the open fails, add returns before anything has been opened.
    // Once OpenAirports(true) succeeds, it is always balanced by OpenAirports(false) below, even
    // if the dialog throws inside guarded.
    if (!CheckRight(m_ops, Right::LIOpn) || !m_ops.OpenAirports(true))
        return {};
    db::Table& airports = m_ops.table(QStringLiteral("tblAirports"));
    QString kept;
    guarded([&] {
        m_rules.tblAirportsInsert();
        airports.field(tbl::AIRPORTS::ID)->setValue(id.toUpper());
        TdlgArpt dialog(m_ops, m_rules, parent);
        // The airport added is the one kept, wherever the dialog was moved to afterwards.
        QString added;
        bool inserting = false;
        // Both handlers are registered with the dialog as their owner, so their lifetime is bound
        // to it. Only the first post made in insert state records an ID, so later edits or inserts
        // made inside the same dialog do not replace it.
        airports.events.beforePost.add(db::EventPhase::Window, [&inserting](db::Table& t) {
            inserting = t.state() == db::Table::State::Insert;
        }, &dialog);
        airports.events.afterPost.add(db::EventPhase::Window, [&added, &inserting](db::Table& t) {
            if (inserting && added.isEmpty())
                added = t.field(tbl::AIRPORTS::ID)->asString();
        }, &dialog);
        if (dialog.exec() == QDialog::Accepted)
            kept = added;
    });
    // A record still in edit or insert, after a cancelled dialog or an exception caught by
    // guarded, is cancelled before the table is released.
    if (airports.isEditing())
        airports.cancel();
    m_ops.OpenAirports(false);
    return kept;
}

} // namespace wg
