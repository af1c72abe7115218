#pragma once

#include <QObject>

namespace wg::db {
class Field;
class Table;
} // namespace wg::db

namespace wg {

class TdmOps;

// The due figures of the current record of any ACFTINSP table in edit or insert: the next
// date from the last action and the calendar interval, the hours and cycles at which the next
// action is due and what remains of them (never below 0). The five computed fields are
// read-only to editors; only this lifts the mark while it writes, and restores it always.
void CalcInspDue(db::Table& inspections);

// Whether a remaining figure (Days_Rem, Hrs_Rem or Cyc_Rem, by its field's name) is present
// and at or below the options' threshold for it.
bool RemainingDueSoon(const db::Field& remaining);
// Makes the five computed fields of an inspection table read-only to its editors.
void ProtectInspDueFields(db::Table& inspections);

// The aircraft's current hours and cycles of an item's system (0 airframe, 1 to 4 the
// engines); none for the APU, whose totals the aircraft does not keep.
std::optional<std::pair<double, int>> SystemTotals(const db::Table& aircraft, int system);

// Whole days from today to the due date, negative when overdue; none without a due date.
std::optional<int> DaysRemaining(const db::Table& inspections);

// The rules of the module's inspection table: inserts only through tblAcftInspInsert, for
// the current aircraft; every change of a time, a date or an interval recomputes what is due.
class InspectionRules : public QObject {
    Q_OBJECT
public:
    explicit InspectionRules(TdmOps& ops);

    // The only way to add a component or inspection item: to the current aircraft.
    void tblAcftInspInsert();
    // A new item of the current aircraft, left in insert: with copy, the definition of the
    // current item (system, kind, index, name, ID, action, intervals); without, an inspection
    // ("ISP") or a component ("REP") as the list shown (AcftInspTag) holds, by months, of the
    // airframe. Either way dated today, its component times the aircraft's current totals of
    // its system (0 for the APU) and its last action's times 0.
    void NewMaintItem(bool copy);
    // True when the current item has a due date and today is on or after it.
    bool InspDueReached() const;

private:
    TdmOps& m_ops;
};

} // namespace wg
