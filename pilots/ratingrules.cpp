/*
 * Keeps a rating's Check_Due derived from its four check dates and its validity interval, and
 * creates ratings for the current pilot. The constructor makes Check_Due read-only, hooks
 * Calc293Due to every input field and enables the module's guarded inserts. tblRatingsInsert then
 * fills the defaults inside such an insert.
 */
#include "ratingrules.h"

#include "duefield.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/recordkey.h"
#include "datacore/timecalc.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

namespace wg {

using namespace tbl::RATINGS;

namespace {
const QLatin1StringView kCheckDates[] = {Check_Date_B, Check_Date_A1, Check_Date_A23, Check_Date_A48};
}

void Calc293Due(db::Table& ratings)
{
    if (!ratings.isEditing())
        return;
    // All four dates are walked even after a gap, so that complete is known. For dates of 10
    // March, 2 February, 5 April and 20 January, earliest is 20 January; with any one of them
    // empty, the due is cleared.
    QDate earliest;
    bool complete = true;
    for (QLatin1StringView name : kCheckDates) {
        const QDate date = ratings.field(name)->asDate();
        complete = complete && date.isValid();
        if (date.isValid() && (!earliest.isValid() || date < earliest))
            earliest = date;
    }
    SetDueField(*ratings.field(Check_Due),
                complete ? ValidUntil(ratings.field(Valid_DM)->asString(), ratings.field(Valid_Count)->asInteger(), earliest)
                         : QDate());
}

RatingRules::RatingRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& ratings = ops.table(QStringLiteral("tblRatings"));
    ops.guardInserts(ratings);
    ratings.field(Check_Due)->setReadOnly(true);
    for (QLatin1StringView name : kCheckDates)
        ratings.field(name)->onChange = [](db::Field& changed) { Calc293Due(changed.table()); };
    for (QLatin1StringView name : {Valid_Count, Valid_DM})
        ratings.field(name)->onChange = [](db::Field& changed) { Calc293Due(changed.table()); };
}

void RatingRules::tblRatingsInsert()
{
    db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    // Without an open, non-empty pilot table there is no Pilot_No to give, so SilentAbort is
    // thrown before any insert begins.
    if (!pilots.isActive() || pilots.isEmpty())
        throw db::SilentAbort(); // a rating belongs to a pilot
    db::Table& ratings = m_ops.table(QStringLiteral("tblRatings"));
    // Any Calc293Due run caused by setting Valid_Count or Valid_DM finds no check date yet, so it
    // gives no due.
    m_ops.guardedInsert(ratings, [&] {
        ratings.field(Category)->setValue(QStringLiteral("AIR"));
        ratings.field(Class)->setValue(QStringLiteral("SEL"));
        ratings.field(Valid_Count)->setValue(Options().F135293_Cnt);
        ratings.field(Valid_DM)->setValue(Options().F135293_DM);
        ratings.field(Issue_Date)->setValue(os::Clock::nowLocal().date());
        ratings.field(Rating_No)->setValue(NewRecordKey());
        // The new rating belongs to whichever pilot row is current in tblPilots.
        ratings.field(Pilot_No)->setValue(pilots.field(tbl::PILOTS::Pilot_No)->value());
    });
}

} // namespace wg
