// One workstation of the soak test: random edits of the shared records through the rules of
// the operations program, each outcome one line on standard output; the dialogs' messages go
// to standard error as wgcli tells them.
//
//   wg_soakdriver LOCATION WORKER EDITS SEED
//
// With WG_SOAK_SECONDS set, it edits for that long instead of a number of edits.

#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/options.h"
#include "flights/flightclose.h"
#include "platform/cli/consoledialogs.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/table.h"
#include "platform/os/folders.h"
#include "programs/composition/subsystemrules.h"
#include "schema/tables.h"
#include "shell/dataconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <iostream>
#include <random>

using namespace wg;
using namespace wg::tbl;

namespace {

// A user who leaves a record in edit this long makes the others wait and be refused.
constexpr int kWalkAwayMs = 2500;

class Workstation {
public:
    Workstation(TdmOps& ops, const SubsystemRules& rules, QString worker, unsigned seed)
        : m_ops(ops)
        , m_rules(rules)
        , m_worker(std::move(worker))
        , m_random(seed)
    {
    }

    void editOnce(int step)
    {
        const int choice = pick(20);
        const int holdMs = pick(25) == 0 ? kWalkAwayMs : 0;
        if (choice < 7)
            count(m_ops.table(QStringLiteral("tblAircraft")), AIRCRAFT::Acft_No, QStringLiteral("A%1").arg(1 + pick(2)),
                  AIRCRAFT::Oper_Cost, holdMs);
        else if (choice < 13)
            count(m_ops.table(QStringLiteral("tblPilots")), PILOTS::Pilot_No, QStringLiteral("P%1").arg(1 + pick(4)),
                  PILOTS::Max24H, holdMs);
        else if (choice < 15)
            remark(QStringLiteral("F%1").arg(1 + pick(8)), QStringLiteral("%1.%2").arg(m_worker).arg(step));
        else if (choice < 16)
            renameAndBack(QStringLiteral("F%1").arg(1 + pick(8)));
        else
            closeOrReopen(QStringLiteral("F%1").arg(1 + pick(8)));
    }

private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

    static void say(const QString& line) { std::cout << line.toStdString() << std::endl; }

    // Edits the record as the windows do; false, with the refusal said, when it stayed locked.
    static bool edit(db::Table& t, const QString& key)
    {
        QElapsedTimer waited;
        waited.start();
        if (EditWithRetry(t, 2, true))
            return true;
        say(QStringLiteral("refused %1 %2 %3").arg(t.tableName(), key).arg(waited.elapsed()));
        return false;
    }

    // Posts the edit; false, with the refusal said and the edit dropped, when the data stayed
    // busy with another workstation's writing (one local folder) past the engine's wait.
    static bool post(db::Table& t, const QString& key)
    {
        try {
            t.post();
            return true;
        } catch (const db::DbError& e) {
            if (e.code() != db::ErrorCode::RecordLocked)
                throw;
            t.cancel();
            say(QStringLiteral("busy %1 %2").arg(t.tableName(), key));
            return false;
        }
    }

    // Read, add one, write: what a lost update would show.
    void count(db::Table& t, QLatin1StringView keyField, const QString& key, QLatin1StringView counter, int holdMs)
    {
        if (!t.locate(keyField, key) || !edit(t, key))
            return;
        t.field(counter)->setValue(t.field(counter)->asFloat() + 1);
        QThread::msleep(holdMs);
        if (post(t, key))
            say(QStringLiteral("counted %1 %2").arg(counter, key));
    }

    void remark(const QString& flightNo, const QString& token)
    {
        db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
        if (!flight.locate(FLIGHT::Log_No, flightNo) || flight.field(FLIGHT::Closed)->asBoolean())
            return;
        try {
            if (!edit(flight, flightNo))
                return;
        } catch (const db::RuleError&) {
            return; // closed meanwhile by another workstation
        }
        db::Field* remarks = flight.field(FLIGHT::Remarks);
        remarks->setValue(remarks->asString() + token + QLatin1Char(';'));
        if (post(flight, flightNo))
            say(QStringLiteral("remarked %1 %2").arg(flightNo, token));
    }

    // A flight given another number and its own back, as a dispatcher correcting a typing
    // error does: its legs go with it each time while the others close, reopen and remark.
    void renameAndBack(const QString& flightNo)
    {
        const QString aside = flightNo + QLatin1Char('-') + m_worker;
        if (!rename(flightNo, aside))
            return;
        // A close another workstation began on the flight before it was renamed goes on under
        // the new number: the flight is opened again to take its own number back.
        for (int tries = 1; !rename(aside, flightNo); ++tries) {
            db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
            if (flight.locate(FLIGHT::Log_No, aside) && flight.field(FLIGHT::Closed)->asBoolean())
                say(QStringLiteral("%1 %2").arg(m_rules.flights.close->ReopenFlight() ? "reopened" : "reopen-failed", aside));
            if (tries == 30) {
                say(QStringLiteral("rename-stuck %1").arg(aside));
                return;
            }
        }
        say(QStringLiteral("renamed %1").arg(flightNo));
    }

    bool rename(const QString& from, const QString& to)
    {
        db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
        if (!flight.locate(FLIGHT::Log_No, from) || flight.field(FLIGHT::Closed)->asBoolean())
            return false;
        try {
            if (!edit(flight, from))
                return false;
        } catch (const db::RuleError&) {
            return false; // closed meanwhile by another workstation
        }
        flight.field(FLIGHT::Log_No)->setValue(to);
        try {
            return post(flight, from);
        } catch (const db::RuleError&) {
            // A leg or posting of the flight in use elsewhere: nothing was changed.
            flight.cancel();
            say(QStringLiteral("busy %1 %2").arg(flight.tableName(), from));
            return false;
        }
    }

    void closeOrReopen(const QString& flightNo)
    {
        db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
        if (!flight.locate(FLIGHT::Log_No, flightNo))
            return;
        const bool closing = !flight.field(FLIGHT::Closed)->asBoolean();
        const bool done = closing ? m_rules.flights.close->CloseFlight() : m_rules.flights.close->ReopenFlight();
        say(QStringLiteral("%1 %2").arg(done ? (closing ? "closed" : "reopened") : (closing ? "close-failed" : "reopen-failed"),
                                        flightNo));
    }

    TdmOps& m_ops;
    const SubsystemRules& m_rules;
    QString m_worker;
    std::mt19937 m_random;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        std::cerr << "usage: wg_soakdriver LOCATION WORKER EDITS SEED\n";
        return 2;
    }
    db::Connection::setApplicationName(QStringLiteral("wingledger-soak"));
    QTextStream err(stderr);
    cli::ConsoleDialogs console(err, QStringLiteral("soak"), false);
    console.setAnswer(true);
    setDialogs(&console);
    QTemporaryDir session;
    os::Folders::setSessionFolder(session.path());

    TdmOps ops;
    const SubsystemRules rules = InstallRules(ops);
    if (!OpenData(ops, args[1], DataPreparation::Connect)) {
        std::cout << "error the data cannot be opened" << std::endl;
        return 1;
    }
    LoadOptions(ops);
    if (!ops.OpenAircraftGroup(true) || !ops.OpenPilotGroup(true) || !ops.OpenFlightGroup(true)) {
        std::cout << "error the tables cannot be opened" << std::endl;
        return 1;
    }
    Workstation workstation(ops, rules, args[2], args[4].toUInt());
    const int edits = args[3].toInt();
    const qint64 seconds = qEnvironmentVariableIntValue("WG_SOAK_SECONDS");
    QElapsedTimer running;
    running.start();
    int status = 0;
    for (int step = 0; seconds > 0 ? running.elapsed() < seconds * 1000 : step < edits; ++step) {
        try {
            workstation.editOnce(step);
        } catch (const std::exception& e) {
            std::cout << "error " << e.what() << std::endl;
            status = 1;
        }
    }
    ops.OpenFlightGroup(false);
    ops.OpenPilotGroup(false);
    ops.OpenAircraftGroup(false);
    std::cout << "done" << std::endl;
    setDialogs(nullptr);
    return status;
}
