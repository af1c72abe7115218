/*
 * Builds the timestamped history lines that maintenance items keep in their Notes, places them at
 * the end or top of existing notes, and copies item definitions from one aircraft to another.
 * Every line builder passes its text through stamped, so each line starts with the local moment
 * formatted in the date and time formats from Options. The copy first reads every matching source
 * row into memory, then appends the copies to a second table inside one transaction. On failure it
 * shows an error dialog and returns false.
 */
#include "maintenancehistory.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/recordkey.h"
#include "datacore/stamps.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace wg {

using namespace tbl::ACFTINSP;

namespace {
// The history is part of the record, not of the screen: its words are never translated.
QString kindWord(bool component) { return component ? QStringLiteral("Component") : QStringLiteral("System"); }
QString lastWord(bool component) { return component ? QStringLiteral("action") : QStringLiteral("inspection"); }

// Width six with one decimal, so 12.34 becomes "  12.3" and 150.3 becomes " 150.3"; columns of
// hours line up while they stay under 10000.
QString hoursText(double hours) { return QString::asprintf("%6.1f", hours); }

// Moment first, then ": ", then the event text.
QString stamped(const QString& text) { return HistoryMoment() + QStringLiteral(": ") + text; }

// What a copy takes of each item: its definition and its notes.
const QLatin1StringView kCopied[] = {System_No, Comp_Name, Comp_ID,  GAMA_Index, Notes, Freq_Int,
                                     Freq_DM,   Freq_Hrs,  Freq_Cyc, Action,     Component};
} // namespace

QString HistoryMoment()
{
    const TOptionsRec& options = Options();
    // The date format and time format are joined with one space, so both halves follow the user's
    // options.
    return db::formatDateTimeValue(os::Clock::nowLocal(), options.DateFmt + QLatin1Char(' ') + options.TimeFmt);
}

QString HistoryDate(const QDate& date)
{
    // An invalid or default QDate gives an empty string instead of a formatted value; the midnight
    // time only carries the date into the formatter, and the date format drops it.
    return date.isValid() ? db::formatDateTimeValue(QDateTime(date, QTime(0, 0)), Options().DateFmt) : QString();
}

QString NewComponentLine() { return stamped(QStringLiteral("New component installed")); }

QString RecordedLine(bool component, const QDate& today, double hours, int cycles)
{
    // The first arg() fills %1 to %3 in one call; the cycles go through a second arg(), which
    // fills the lowest remaining marker, %4. Example: component, hours 150.3, cycles 42 gives
    // "Action Recorded - [<date>,  150.3, 42]".
    return stamped(QStringLiteral("%1 Recorded - [%2, %3, %4]")
                       .arg(component ? QStringLiteral("Action") : QStringLiteral("Inspection"), HistoryDate(today),
                            hoursText(hours))
                       .arg(cycles));
}

QString TotalHoursChangedLine(bool component, double before, double after)
{
    return stamped(QStringLiteral("%1 hours manually changed from [%2] to [%3]")
                       .arg(kindWord(component), hoursText(before), hoursText(after)));
}

QString TotalCyclesChangedLine(bool component, int before, int after)
{
    // Each chained arg() fills the lowest remaining marker: the kind word, then before, then
    // after.
    return stamped(
        QStringLiteral("%1 cycles manually changed from [%2] to [%3]").arg(kindWord(component)).arg(before).arg(after));
}

QString LastDateChangedLine(bool component, const QDate& before, const QDate& after)
{
    return stamped(QStringLiteral("Last %1 date manually changed from [%2] to [%3]")
                       .arg(lastWord(component), HistoryDate(before), HistoryDate(after)));
}

QString LastHoursChangedLine(bool component, double before, double after)
{
    return stamped(QStringLiteral("Last %1 hours manually changed from [%2] to [%3]")
                       .arg(lastWord(component), hoursText(before), hoursText(after)));
}

QString LastCyclesChangedLine(bool component, int before, int after)
{
    return stamped(
        QStringLiteral("Last %1 cycles manually changed from [%2] to [%3]").arg(lastWord(component)).arg(before).arg(after));
}

QString ComponentMovedLine(const QString& fromTail, const QString& toTail)
{
    // Both tails are trimmed so surrounding spaces do not end up inside the brackets.
    return stamped(QStringLiteral("Component moved from [%1] to [%2]").arg(fromTail.trimmed(), toTail.trimmed()));
}

QString AppendHistoryLine(const QString& notes, const QString& line)
{
    // Empty notes take the line alone, with no leading newline; otherwise the line goes last,
    // after a newline.
    return notes.isEmpty() ? line : notes + QLatin1Char('\n') + line;
}

QString InsertHistoryLine(const QString& notes, const QString& line)
{
    // Same rule as AppendHistoryLine, but the new line goes first.
    return notes.isEmpty() ? line : line + QLatin1Char('\n') + notes;
}

void AppendHistory(db::Table& items, const QString& line)
{
    // Reads and writes only the table's current record, so the caller positions the table before
    // calling.
    db::Field* notes = items.field(Notes);
    notes->setValue(AppendHistoryLine(notes->asString(), line));
}

void InsertHistory(db::Table& items, const QString& line)
{
    db::Field* notes = items.field(Notes);
    notes->setValue(InsertHistoryLine(notes->asString(), line));
}

bool CopyMaintenanceItems(TdmOps& ops, const QString& fromAcftNo, const QString& toAcftNo, CopyKind kind)
{
    // Trimmed so padded numbers compare equal. An empty side or the same aircraft returns true,
    // with no dialog and nothing written.
    const QString from = fromAcftNo.trimmed();
    const QString to = toAcftNo.trimmed();
    if (from.isEmpty() || to.isEmpty() || from == to)
        return true;
    db::Connection& connection = *ops.adcOps();

    BusyCursor busy;
    dialogs().showWorking(QCoreApplication::translate("MaintenanceHistory", "Copying maintenance records..."), QString(),
                          false, Dialogs::Animation::None, false);
    // The guard hides the working dialog if an exception that is not a std::exception leaves the
    // function.
    auto hide = qScopeGuard([] { dialogs().hideWorking(); });

    // Declared outside the try so the catch can cancel an append that was not posted.
    db::Table target(&connection, TableName);
    bool copied = false;
    try {
        // The definitions are read whole first: the copies must not meet the reading.
        QList<QVariantList> definitions;
        {
            // The source table lives in an inner block, so it is closed before the target opens
            // and the transaction starts.
            db::Table source(&connection, TableName);
            source.setIndexName(Tag_BYACFT_NO);
            source.setFilter(db::filterEquals(Acft_No, from));
            source.setFiltered(true);
            source.open();
            for (source.first(); !source.eof(); source.next()) {
                const bool component = source.field(Component)->asBoolean();
                // With Both, neither test matches and every row is kept.
                if ((kind == CopyKind::Inspections && component) || (kind == CopyKind::Components && !component))
                    continue;
                QVariantList values;
                for (QLatin1StringView name : kCopied)
                    values << source.field(name)->value();
                definitions << values;
            }
        }
        target.open();
        db::Transaction transaction(connection);
        for (const QVariantList& values : std::as_const(definitions)) {
            target.append();
            // Each copy gets a fresh key and the target aircraft; fields outside kCopied stay at
            // their append defaults.
            target.field(Inspection_ID)->setValue(NewRecordKey());
            target.field(Acft_No)->setValue(to);
            // The index lines up because the reading loop filled each values list by walking
            // kCopied in the same order.
            for (std::size_t i = 0; i < std::size(kCopied); ++i)
                target.field(kCopied[i])->setValue(values[qsizetype(i)]);
            SetModifiedBy(target, ops.session().userName());
            target.post();
        }
        transaction.commit();
        // Set only after commit, so any std::exception earlier leaves the result false.
        copied = true;
    } catch (const std::exception&) {
        // The transaction has rolled back by now; the unposted copy goes too.
        try {
            // Wrapped in its own try so a failure while cancelling is swallowed rather than
            // escaping the function.
            if (target.isActive() && target.isEditing())
                target.cancel();
        } catch (const std::exception&) {
        }
    }
    // The guard is dismissed and the dialog hidden here, so the working dialog is gone before any
    // error dialog appears.
    hide.dismiss();
    dialogs().hideWorking();
    if (!copied)
        ShowError(QCoreApplication::translate("MaintenanceHistory", "Maintenance item copy failed. Try again later."));
    return copied;
}

} // namespace wg
