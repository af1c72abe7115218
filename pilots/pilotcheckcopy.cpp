/*
 * Copies one pilot's check rides, ratings or both onto the pilot shown in tblPilots. Each kind is
 * read whole from its own read-only filtered table, then written through that kind's insert rule
 * inside one transaction, so a failure or refusal keeps none of that kind's copies. Check rides go
 * first, and a refusal there skips the ratings. Failures are shown as errors only after the
 * working message is hidden.
 */
#include "pilotcheckcopy.h"

#include "chkriderules.h"
#include "pilotssubsystem.h"
#include "ratingrules.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QStringList>
#include <functional>
#include <span>

namespace wg {

namespace {

// What a copy takes; everything else comes from the insert operation's defaults.
const QLatin1StringView kChkRideCopied[] = {tbl::CHKRIDES::SeqNo, tbl::CHKRIDES::Description,
                                            tbl::CHKRIDES::Valid_Count, tbl::CHKRIDES::Valid_DM};
const QLatin1StringView kRatingCopied[] = {tbl::RATINGS::Category, tbl::RATINGS::Class, tbl::RATINGS::Type,
                                           tbl::RATINGS::Valid_Count, tbl::RATINGS::Valid_DM};

// Refused means an insert rule threw SilentAbort, having already told the user; Failed is any
// other exception.
enum class Outcome { Copied, Failed, Refused };

struct CopiedKind {
    QLatin1StringView table;
    QLatin1StringView byPilot; // index tag
    QLatin1StringView pilotField;
    std::span<const QLatin1StringView> fields;
};

// Opens its own table on the connection, filtered to the source pilot on the by-pilot index, and
// returns each record's values in the order of kind.fields.
QList<QVariantList> readRecords(db::Connection& connection, const CopiedKind& kind, const QString& pilotNo)
{
    db::Table source(&connection, kind.table);
    source.setIndexName(kind.byPilot);
    source.setFilter(db::filterEquals(kind.pilotField, pilotNo));
    source.setFiltered(true);
    source.setReadOnly(true);
    source.open();
    QList<QVariantList> records;
    for (source.first(); !source.eof(); source.next()) {
        QVariantList values;
        for (QLatin1StringView name : kind.fields)
            values << source.field(name)->value();
        records << values;
    }
    return records;
}

// The insert callback starts a new record in target with its rule's defaults; only the copied
// fields are then overwritten and posted. Controls stay disabled throughout and are re-enabled by
// the scope guard on every return.
Outcome copyRecords(db::Connection& connection, const CopiedKind& kind, const QString& fromPilotNo, db::Table& target,
                    const std::function<void()>& insert)
{
    target.disableControls();
    const auto enable = qScopeGuard([&target] { target.enableControls(); });
    Outcome outcome = Outcome::Failed;
    try {
        // Read whole first: the copies must not meet the reading.
        const QList<QVariantList> records = readRecords(connection, kind, fromPilotNo);
        // Rolls back when destroyed uncommitted, so leaving by an exception undoes every copy
        // already posted.
        db::Transaction transaction(connection);
        for (const QVariantList& values : records) {
            insert();
            for (std::size_t i = 0; i < kind.fields.size(); ++i)
                target.field(kind.fields[i])->setValue(values[qsizetype(i)]);
            target.post();
        }
        transaction.commit();
        return Outcome::Copied;
    } catch (const db::SilentAbort&) {
        outcome = Outcome::Refused;
    } catch (const std::exception&) {
        outcome = Outcome::Failed;
    }
    // The transaction has rolled back by now: the unposted copy goes, and the table stops
    // showing the copies it wrote.
    try {
        if (target.isEditing())
            target.cancel();
        target.refresh();
    } catch (const std::exception&) {
    }
    return outcome;
}

} // namespace

bool CopyPilotChecks(TdmOps& ops, const PilotsSubsystem& rules, const QString& fromPilotNo, PilotCopyKind kind)
{
    db::Table& pilots = ops.table(QStringLiteral("tblPilots"));
    const db::Field* shown = pilots.isActive() && !pilots.isEmpty() ? pilots.findField(tbl::PILOTS::Pilot_No) : nullptr;
    const QString from = fromPilotNo.trimmed();
    const QString to = shown ? shown->asString().trimmed() : QString();
    // Nothing to do counts as success: an empty source, no shown pilot, or copying a pilot onto
    // himself returns true without touching anything.
    if (from.isEmpty() || to.isEmpty() || from == to)
        return true;

    db::Table& chkRides = ops.table(QStringLiteral("tblChkRides"));
    db::Table& ratings = ops.table(QStringLiteral("tblRatings"));
    // Edits left open are the user's own: posted now, never swept into a copy that may roll back.
    for (db::Table* detail : {&chkRides, &ratings})
        if (detail->isActive())
            detail->checkBrowseMode();

    // The source tables are opened on this connection, the same one the transaction runs on.
    db::Connection& connection = *ops.adcOps();
    QStringList failures;
    bool refused = false;
    {
        // The busy cursor and working message last only for this block; errors are collected and
        // shown after it, once the message is hidden.
        BusyCursor busy;
        dialogs().showWorking(QCoreApplication::translate("PilotCheckCopy", "Copying pilot check records..."),
                              QString(), false, Dialogs::Animation::None, false);
        const auto hide = qScopeGuard([] { dialogs().hideWorking(); });

        if (kind != PilotCopyKind::Ratings) {
            const CopiedKind copied{tbl::CHKRIDES::TableName, tbl::CHKRIDES::Tag_BYPILOT_NO, tbl::CHKRIDES::Pilot_No,
                                    kChkRideCopied};
            const Outcome outcome =
                copyRecords(connection, copied, from, chkRides, [&rules] { rules.chkRides->tblChkRidesInsert(); });
            // Copied or Failed leaves refused false, so only a refusal stops the ratings copy.
            refused = outcome == Outcome::Refused;
            if (outcome == Outcome::Failed)
                failures << QCoreApplication::translate("PilotCheckCopy", "Checkride copy failed. Try again later.");
        }
        // A refusal would only come again.
        if (kind != PilotCopyKind::Checkrides && !refused) {
            const CopiedKind copied{tbl::RATINGS::TableName, tbl::RATINGS::Tag_BYPILOT_NO, tbl::RATINGS::Pilot_No,
                                    kRatingCopied};
            const Outcome outcome =
                copyRecords(connection, copied, from, ratings, [&rules] { rules.ratings->tblRatingsInsert(); });
            refused = outcome == Outcome::Refused;
            if (outcome == Outcome::Failed)
                failures << QCoreApplication::translate("PilotCheckCopy", "Rating copy failed. Try again later.");
        }
    }
    for (const QString& text : std::as_const(failures))
        ShowError(text);
    // True only when every requested kind was copied: for example, check rides copied but ratings
    // failing gives false with one error shown.
    return failures.isEmpty() && !refused;
}

} // namespace wg
