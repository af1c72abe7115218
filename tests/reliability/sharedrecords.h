/*
 * Builds the shared records for the reliability tests the way a user would. LoadSharedRecords
 * writes CSV text in memory and pipes each table into wgcli's import with --rules.
 * SharedRecordsTest::SetUp first runs wgcli init, then the load. It reads the aircraft totals as
 * the base, closes every flight, and records what each flight posted. Finally it reopens them all,
 * so each test starts with open flights and a RecordReference to audit against.
 */
#pragma once

#include "programrun.h"
#include "recordaudit.h"

#include "dbstructure/aliasregistry.h"
#include "platform/db/connection.h"
#include "support/backends.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

namespace wg::test {

// The import makes F1 to F8, and SetUp expects wgcli to report closing exactly this many.
inline constexpr int kSharedFlights = 8;

// Two aircraft, four pilots and eight open flights of two or three legs each, with the crew's
// duty on and off, loaded through wgcli with the rules of the operations program.
inline void LoadSharedRecords(const ProgramRun& wgcli, const QString& data)
{
    QByteArray flights = "Log_No,Acft_No,Remarks\n";
    QByteArray legs = "Log_No,Dep_Date,Captain,FirstOfficer,Flit_Time,Block_Time,AF_Hrs,AF_Ldgs,E1_Hrs,E1_Cycles,"
                      "C_On_Date,C_On_Time,C_Off_Date,C_Off_Time,F_On_Date,F_On_Time,F_Off_Date,F_Off_Time\n";
    // Worked example for f = 3: the date is 2024-04-03, the aircraft is A1 (f odd), the captain is
    // P4 (1 + 3 % 4), the officer is P1 (1 + 4 % 4), and there are 3 legs of 1.3, 1.4 and 1.5
    // hours.
    for (int f = 1; f <= kSharedFlights; ++f) {
        const QByteArray no = "F" + QByteArray::number(f);
        const QByteArray day = QDate(2024, 4, f).toString(Qt::ISODate).toLatin1();
        flights += no + (f % 2 ? ",A1," : ",A2,") + "\n";
        const QByteArray captain = "P" + QByteArray::number(1 + f % 4);
        const QByteArray officer = "P" + QByteArray::number(1 + (f + 1) % 4);
        const int legCount = 2 + f % 2;
        for (int l = 0; l < legCount; ++l) {
            const QByteArray hours = QByteArray::number(1.0 + 0.1 * (f + l), 'f', 1);
            // Duty on is filled only on the first leg and duty off only on the last. Middle legs
            // get two empty fields for each.
            const QByteArray on = l == 0 ? day + ",07:00" : ",";
            const QByteArray off = l == legCount - 1 ? day + ",18:00" : ",";
            legs += no + "," + day + "," + captain + "," + officer + "," + hours + "," + hours + "," + hours + ",1,"
                    + hours + ",1," + on + "," + off + "," + on + "," + off + "\n";
        }
    }
    // Tables load in this order, so the aircraft and pilots exist before the flights and legs that
    // name them.
    const std::pair<const char*, QByteArray> loads[] = {
        {"AIRCRAFT", "Acft_No,AF_Hrs,AF_Ldgs,No_Engines,E1_Hrs,E1_Cycles,Oper_Cost\nA1,100,40,1,80,40,0\nA2,2000,900,1,1500,900,0\n"},
        {"PILOTS", "Pilot_No,Last_Name,Max24H\nP1,Able,10\nP2,Baker,10\nP3,Cole,10\nP4,Dunn,10\n"},
        {"FLIGHT", flights},
        {"FLTLEG", legs},
    };
    for (const auto& [table, csv] : loads) {
        const ProgramRun::Result loaded = wgcli.run(
            {QStringLiteral("--data"), data, QStringLiteral("import"), QString::fromLatin1(table), QStringLiteral("-"),
             QStringLiteral("--rules")},
            csv);
        // A failed ASSERT returns only from this function, which is why SetUp wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(loaded.status, 0) << table << ": " << loaded.errorText().toStdString();
    }
}

// The shared records on a location of their own, built as a user builds them: wgcli's init
// and imports. The reference holds what a clean close of every flight posts.
class SharedRecordsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        usePrivateFolders();
        // wgcli builds its data itself: a folder of its own, or the test's empty database.
        if (GetParam() == TestBackend::SQLite)
            m_data = QDir(scratchFolder()).filePath(QStringLiteral("data"));
        else
            m_data = location();
        SetAliasPath(kDataAlias, m_data, TableType::ADT);
        // The test's own connection is let go before wgcli runs on the same data.
        releaseConnection();
        const ProgramRun::Result created = cli({QStringLiteral("init")});
        ASSERT_EQ(created.status, 0) << created.errorText().toStdString();
        ASSERT_NO_FATAL_FAILURE(LoadSharedRecords(wgcli, m_data));
        // Read after the load and before any close, so these are the totals with nothing posted.
        reference.aircraftBase = StoredAircraftTotals(*open());
        ASSERT_EQ(cli({QStringLiteral("close"), QStringLiteral("--all")}).out, QStringLiteral("Closed 8 flights.\n"));
        reference.closedPostings = PostingsByFlight(*open());
        // Each flight has two crew members, hence two duty records and two per diem records per
        // flight.
        for (const FlightPostings& p : reference.closedPostings)
            ASSERT_TRUE(p.pilotLog > 0 && p.airframeLog > 0 && p.dutyRecord == 2 && p.perDiem == 2)
                << "every flight posts to every log";
        ASSERT_EQ(cli({QStringLiteral("reopen"), QStringLiteral("--all")}).status, 0);
    }

    ProgramRun::Result cli(const QStringList& args, const QByteArray& input = {})
    {
        return wgcli.run(QStringList{QStringLiteral("--data"), m_data} + args, input);
    }
    std::unique_ptr<db::Connection> open() const { return db::Connection::open(m_data); }
    const QString& data() const { return m_data; }
    QString config() const { return QDir(scratchFolder()).filePath(QStringLiteral("config")); }

    const QString kStructureFile = QStringLiteral(WG_SOURCE_DIR "/resources/wingldgr.ads");
    ProgramRun wgcli{QStringLiteral(WGCLI), config()};
    RecordReference reference;

private:
    QString m_data;
};

} // namespace wg::test
