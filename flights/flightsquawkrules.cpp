/*
 * Holds the rules of squawks reported during a flight, all as event handlers on the squawk table.
 * Inserts are allowed only through tblFltSqkInsert, which finds the next sequence number and fills
 * the defaults. A delete renumbers the remaining squawks, and a calculated field shows each squawk
 * as its flight number and sequence. Numbering depends on the table holding only the current
 * flight's squawks.
 */
#include "flightsquawkrules.h"

#include "flightrules.h"
#include "aircraft/squawkrules.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/recordkey.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

#include <QScopeGuard>

namespace wg {

using namespace tbl::FLTSQK;

FlightSquawkRules::FlightSquawkRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& squawks = ops.table(QStringLiteral("tblFltSqk"));
    // With the insert guard, a plain append is refused; only the guardedInsert call below can add
    // a row.
    ops.guardInserts(squawks);
    BindMELHandlers(squawks);
    squawks.events.beforeInsert.add(db::EventPhase::Rules, [this](db::Table&) {
        // With no flight to attach to, the insert stops silently; a closed flight is refused with
        // the usual message.
        if (m_ops.FltLogIsEmpty())
            throw db::SilentAbort();
        tblFltLogCloseCheck(m_ops);
    }, this);
    squawks.events.afterInsert.add(db::EventPhase::Rules, [this](db::Table& t) {
        t.field(SqkNo)->setValue(NewRecordKey());
        t.field(MEL_Category)->setValue(QStringLiteral("-"));
        t.field(MEL_DH)->setValue(QStringLiteral("D"));
        // The new squawk takes the current flight's number, so it joins that flight's squawks.
        t.field(Log_No)->setValue(m_ops.table(QStringLiteral("tblFltLog")).field(tbl::FLIGHT::Log_No)->value());
        t.field(Posted)->setValue(false);
    }, this);
    // Deleting a squawk closes the gap in the numbering, so the remaining squawks stay numbered
    // 1..n.
    squawks.events.afterDelete.add(db::EventPhase::Rules, [this](db::Table& t) { renumber(t); }, this);
    squawks.addCalculatedField(QStringLiteral("Squawk_No"), db::FieldType::Character, 27);
    // For example, flight "1042 " with sequence 3 shows as "1042-3"; the flight number is trimmed
    // first.
    squawks.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& t) {
        t.field(QStringLiteral("Squawk_No"))
            ->setValue(t.field(Log_No)->asString().trimmed() + QLatin1Char('-') + t.field(Seq_No)->asString());
    }, this);
}

void FlightSquawkRules::tblFltSqkInsert()
{
    db::Table& squawks = m_ops.table(QStringLiteral("tblFltSqk"));
    // The highest Seq_No is scanned for instead of the row count, so numbers 1, 2 and 4 give 5 and
    // an empty table gives 1. The scan moves the current row.
    int last = 0;
    for (squawks.first(); !squawks.eof(); squawks.next())
        last = std::max(last, squawks.field(Seq_No)->asInteger());
    m_ops.guardedInsert(squawks, [&] {
        squawks.field(Seq_No)->setValue(last + 1);
        squawks.field(Leg)->setValue(1);
        squawks.field(Acft_No)->setValue(m_ops.table(QStringLiteral("tblFltLog")).field(tbl::FLIGHT::Acft_No)->value());
        squawks.field(Date_Noted)->setValue(os::Clock::nowLocal().date());
    });
}

void FlightSquawkRules::renumber(db::Table& squawks)
{
    BusyCursor busy;
    squawks.disableControls();
    const auto restore = qScopeGuard([&squawks] { squawks.enableControls(); });
    try {
        db::Transaction transaction(*squawks.connection());
        // Each row is expected to hold its position number. Numbers 1, 3 and 4 become 1, 2 and 3,
        // and a row already right is skipped without an edit.
        int number = 0;
        for (squawks.first(); !squawks.eof(); squawks.next()) {
            if (squawks.field(Seq_No)->asInteger() == ++number)
                continue;
            // A squawk that cannot be locked in two tries throws, so the commit below is skipped.
            if (!EditWithRetry(squawks, 2, false))
                throw db::RuleError(QStringLiteral("squawk locked"));
            squawks.field(Seq_No)->setValue(number);
            squawks.post();
        }
        // The new numbers are committed only after every row has posted.
        transaction.commit();
    } catch (const std::exception&) {
        if (squawks.isEditing())
            squawks.cancel();
        squawks.refresh();
    }
}

} // namespace wg
