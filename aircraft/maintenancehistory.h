#pragma once

#include <QDate>
#include <QString>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// The history an item keeps in its Notes: one line per event, each starting with the
// moment it was written ("mm/dd/yyyy hh:mm" in the program's formats) and a colon.
// Component is true for a component, false for an inspection item.

// The current local date and time, and a date, as the history writes them; no date is "".
QString HistoryMoment();
QString HistoryDate(const QDate& date);

QString NewComponentLine();
// The action or inspection done today at the totals given.
QString RecordedLine(bool component, const QDate& today, double hours, int cycles);
// The totals, and the last action's date, hours and cycles, changed by hand.
QString TotalHoursChangedLine(bool component, double before, double after);
QString TotalCyclesChangedLine(bool component, int before, int after);
QString LastDateChangedLine(bool component, const QDate& before, const QDate& after);
QString LastHoursChangedLine(bool component, double before, double after);
QString LastCyclesChangedLine(bool component, int before, int after);
QString ComponentMovedLine(const QString& fromTail, const QString& toTail);

// Where a line goes: events that happen to the item are appended, corrections by hand and
// moves are put on top.
QString AppendHistoryLine(const QString& notes, const QString& line);
QString InsertHistoryLine(const QString& notes, const QString& line);
// The same on the Notes of the current item of an ACFTINSP table in edit or insert.
void AppendHistory(db::Table& items, const QString& line);
void InsertHistory(db::Table& items, const QString& line);

enum class CopyKind { Inspections, Components, Both };

// The item definitions of one aircraft copied to another: new keys, the copy's own
// aircraft, stamped; times, last action and due values left empty. One transaction of
// the module's connection: a failure rolls everything back and says so. False then;
// copying an aircraft onto itself copies nothing.
bool CopyMaintenanceItems(TdmOps& ops, const QString& fromAcftNo, const QString& toAcftNo, CopyKind kind);

} // namespace wg
