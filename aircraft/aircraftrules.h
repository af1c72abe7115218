#pragma once

#include <QObject>

namespace wg {

class TdmOps;

// Which engine columns of the log an aircraft shows: E1 always, E2 with more than one
// engine, E3 with more than two, E4 with four.
bool EngineColumnVisible(int engine, int noEngines);

// The rules of the aircraft table: new aircraft and their defaults, the next VOR check, a
// changed aircraft number carried into every table that refers to it, a number already in
// use, and erasing an aircraft with what hangs on it.
class AircraftRules : public QObject {
    Q_OBJECT
public:
    explicit AircraftRules(TdmOps& ops);

    void tblAircraftInsert();
    // Erases the current aircraft with its log, items and squawks, or refuses while
    // flights or pilot logs use it. All or nothing; true when erased.
    bool tblAircraftCascadeDelete();

private:
    // Inside the aircraft's post: every record that names the old number takes the new one.
    void renameCascade(const QString& oldNumber, const QString& newNumber);

    TdmOps& m_ops;
};

} // namespace wg
