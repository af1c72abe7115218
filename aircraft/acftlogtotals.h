#pragma once

#include <QObject>
#include <array>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// The pending change to an aircraft's totals: hours and cycles of the airframe, engines 1 to 4
// and the APU.
struct AcftLogDelta {
    QString acftNo;
    std::array<double, 6> hours{};
    std::array<int, 6> cycles{};
};

// The airframe log's rules: every stored entry is counted in its aircraft's totals and in
// the times of the aircraft's components and inspections; adding, correcting or deleting an
// entry passes only the difference, in one transaction with the entry itself.
class AcftLogTotals : public QObject {
    Q_OBJECT
public:
    explicit AcftLogTotals(TdmOps& ops);

    // The only way to add an entry: to the current aircraft, dated today.
    void tblAcftLogInsert();

    void ClearAcftLogDelta();
    // The delta plus (minus) the hours and cycles the entry holds.
    void AddAcftLogEntry(const db::Table& entry);
    void SubtractAcftLogEntry(const db::Table& entry);
    const AcftLogDelta& delta() const { return m_delta; }

    // The work tables, apart from the user's current records.
    void OpenAcftWorkTables();
    void CloseAcftWorkTables();
    // Adds the delta to the aircraft and to its items of each system whose change counts (at
    // least 0.1 hours or any cycle), recomputing what is due. Own transaction and work tables,
    // except while a flight closes (Closing): then the failure goes to the caller. False on
    // failure, with everything rolled back.
    bool ApplyAcftLogDelta();

private:
    void accumulate(const db::Table& entry, int sign);

    TdmOps& m_ops;
    AcftLogDelta m_delta;
};

} // namespace wg
