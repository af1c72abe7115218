#pragma once

#include <QObject>

namespace wg {

class TdmOps;

// Refuses any change to the current flight while it is closed: "Altering of closed Flight
// Logs is not permitted.". The close and reopen, and code rewriting records in bulk, pass.
void tblFltLogCloseCheck(const TdmOps& ops);

// The rules of the flight table: new flights numbered, a changed flight number carried to
// what belongs to the flight (and, for a closed flight, to what it posted), a number already
// in use, the VOR check fields, the customer copied to the flight and its legs, the per diem
// pay, the aircraft's figures shown, erasing a flight with its details, and the closed check
// on every change of a flight, its legs, squawks and passengers.
class FlightRules : public QObject {
    Q_OBJECT
public:
    explicit FlightRules(TdmOps& ops);

    // Erases the current flight with its passengers, legs and squawks; all or nothing. False
    // when refused or failed (told to the user).
    bool tblFltLogCascadeDelete();
    // Carries a changed flight number to the flight's passengers, legs and squawks, and for a
    // closed flight to its duty, logbook, airframe-log, per diem and aircraft squawk postings.
    // Runs inside the flight's post, holding the flight under both numbers: a failure throws
    // and leaves every record, the flight's number too, as it was.
    void tblFltLogChangeKey(const QString& oldNumber, const QString& newNumber, bool closed);

private:
    void customerChanged();

    TdmOps& m_ops;
};

} // namespace wg
