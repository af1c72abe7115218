#pragma once

#include <QObject>

namespace wg::db {
class Table;
}

namespace wg {

class PilotChangeGuard;
class TdmOps;

// The medical expiries of a pilot by privilege (ATP, commercial, private) from his medical
// class and date and the options' medical table; a privilege the class does not give stays empty.
void CalcMedicalExpDates(db::Table& pilots);
// The older 135.297 and 297(g) check dues from their dates and the options' intervals.
void Calc297ExpDate(db::Table& pilots);
// The older 135.299 route check due.
void Calc299ExpDate(db::Table& pilots);

// The rules of the pilot table: new pilots active, the due dates kept, the shown name, a
// changed pilot number carried into every table that names the pilot, a number already in
// use, and erasing a pilot with all that is his.
class PilotRules : public QObject {
    Q_OBJECT
public:
    PilotRules(TdmOps& ops, PilotChangeGuard& guard);

    // Erases the current pilot with his logbook, shifts, ratings, checks and per diem, or
    // refuses while a flight leg names him or the user may not erase pilots. All or
    // nothing; true when erased.
    bool tblPilotsCascadeDelete();

private:
    // Inside the pilot's post: every record that names the old number takes the new one.
    void renameCascade(const QString& oldNumber, const QString& newNumber);
    // Once stored: the session and the shown details follow.
    void showRenamed(const QString& oldNumber, const QString& newNumber);

    TdmOps& m_ops;
    PilotChangeGuard& m_guard;
};

} // namespace wg
