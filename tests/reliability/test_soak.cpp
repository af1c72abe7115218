/*
 * Runs several soak driver processes at once on the same data. Each process gets the data path, a
 * name w0, w1 and so on, its share of the edits and a random seed, and writes its output to a file
 * of its own. Each worker is then finished in turn. Its output lines are parsed into tallies of
 * edits made, lock refusals, busy posts, closes, reopens and renames. Its error lines are checked
 * against the one locked message. The stored counters and remarks are then compared with the edits
 * the workers reported, and the data's structure and record audit are checked last.
 */
#include "recordaudit.h"
#include "sharedrecords.h"

#include "dbstructure/aliasregistry.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "schema/tables.h"
#include "support/backends.h"

#include <QDir>
#include <QRegularExpression>
#include <iostream>
#include <random>

using namespace wg;
using namespace wg::test;

namespace {

// The exact error line a worker writes when it meets a locked record; counting these is set
// against the refusals reported.
const QString kLockedMessage = QStringLiteral("soak: Record is locked by another user. Try again later.");

// Several workstations editing the same aircraft, pilots and flights at once, closing and
// reopening the flights: every edit made is kept, every refusal is told, and the records
// agree with each other at the end.
class Soak : public SharedRecordsTest {
protected:
    // A field of each record of a stored table, by key.
    QMap<QString, QVariant> fieldByKey(QLatin1StringView table, QLatin1StringView key, QLatin1StringView field)
    {
        // Keys are trimmed before they go into the map, so lookups by "A1" or "P1" match even if
        // the stored key text carries trailing spaces.
        const auto data = open();
        db::Table t(data.get(), table);
        t.open();
        QMap<QString, QVariant> values;
        for (t.first(); !t.eof(); t.next())
            values.insert(t.field(key)->asString().trimmed(), t.field(field)->value());
        return values;
    }

};

TEST_P(Soak, WorkstationsEditingTheSameRecordsLoseNothing)
{
    // Four workers on SQLite and eight otherwise, unless WG_SOAK_WORKERS says otherwise.
    const int workers = RoundsFromEnvironment("WG_SOAK_WORKERS", GetParam() == TestBackend::SQLite ? 4 : 8);
    const int edits = RoundsFromEnvironment("WG_SOAK_EDITS", 1000);
    ProgramRun driver(QStringLiteral(WG_SOAKDRIVER), config());
    std::vector<std::unique_ptr<QProcess>> running;
    const auto outputOf = [this](int w) { return QDir(scratchFolder()).filePath(QStringLiteral("w%1").arg(w)); };
    // Each worker gets edits / workers by integer division: 1000 over 8 is 125 each, while 1000
    // over 3 gives 333 each, and only 999 are tried.
    for (int w = 0; w < workers; ++w)
        running.push_back(driver.start({data(), QStringLiteral("w%1").arg(w), QString::number(edits / workers),
                                        QString::number(std::random_device()())},
                                       outputOf(w)));

    QMap<QString, int> counted; // "Oper_Cost A1" and the like: edits reported done
    QMap<QString, QStringList> remarked;
    int refusals = 0, messages = 0, busy = 0, closes = 0, reopens = 0, failedCloses = 0, made = 0, renames = 0;
    for (std::size_t w = 0; w < running.size(); ++w) {
        // Waits up to an hour (60 × 60 × 1000 ms) for each worker and reads its output from the
        // worker's own file.
        const ProgramRun::Result r = ProgramRun::finish(*running[w], {}, 60 * 60 * 1000, outputOf(int(w)));
        EXPECT_EQ(r.status, 0) << r.errorText().toStdString(); // its error lines are told below
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A worker that stopped early would not end its output with "done".
        EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("done"));
        for (const QString& line : lines) {
            const QStringList words = line.split(QLatin1Char(' '));
            const QString& what = words[0];
            if (what == QLatin1String("counted")) {
                // A line such as "counted Oper_Cost A1" adds one under the key "Oper_Cost A1", the
                // form the checks below look up.
                ++counted[words[1] + QLatin1Char(' ') + words[2]];
                ++made;
            } else if (what == QLatin1String("remarked")) {
                // The remark text is filed under its flight, to compare with the flight's stored
                // Remarks.
                remarked[words[1]] << words[2];
                ++made;
            } else if (what == QLatin1String("refused")) {
                ++refusals;
                // The fourth word is how long the worker waited before giving up, which must fall
                // between 1900 and 5999 ms.
                const int waited = words[3].toInt();
                EXPECT_GE(waited, 1900) << line.toStdString();
                EXPECT_LT(waited, 6000) << line.toStdString();
            } else if (what == QLatin1String("busy")) {
                ++busy;
            } else if (what == QLatin1String("closed")) {
                ++closes;
            } else if (what == QLatin1String("reopened")) {
                ++reopens;
            } else if (what == QLatin1String("renamed")) {
                ++renames;
            } else if (what.endsWith(QLatin1String("-failed"))) {
                ++failedCloses;
            } else {
                EXPECT_EQ(what, QStringLiteral("done")) << line.toStdString();
            }
        }
        for (const QString& error : r.errors) {
            // Lines not starting with "soak: " pass. Of the worker's own lines, only the locked
            // message and lines mentioning a flight are allowed.
            messages += error == kLockedMessage;
            EXPECT_TRUE(!error.startsWith(QLatin1String("soak: ")) || error == kLockedMessage
                        || error.contains(QLatin1String("flight")) || error.contains(QLatin1String("Flight")))
                << error.toStdString();
        }
    }
    // Each refusal is told; a close also tells the lock it met on its aircraft's Hobbs reading
    // (and goes on without it, or fails), once a close.
    EXPECT_GE(messages, refusals);
    // There is at least one message per refusal and at most one more per close attempt. For
    // example, 5 refusals, 3 closes and 1 failed close allow 5 to 9 messages.
    EXPECT_LE(messages, refusals + closes + failedCloses);

    // No lost update: each counter moved once for every edit reported, each remark is there once.
    const auto counters = fieldByKey(tbl::AIRCRAFT::TableName, tbl::AIRCRAFT::Acft_No, tbl::AIRCRAFT::Oper_Cost);
    // Oper_Cost must equal the counted edits with nothing added, so A1 and A2 are taken to start
    // at zero; each pilot's Max24H starts at 10.
    for (const QString& acft : {QStringLiteral("A1"), QStringLiteral("A2")})
        EXPECT_EQ(counters.value(acft).toInt(), counted.value(QStringLiteral("Oper_Cost ") + acft)) << acft.toStdString();
    const auto pilots = fieldByKey(tbl::PILOTS::TableName, tbl::PILOTS::Pilot_No, tbl::PILOTS::Max24H);
    for (int p = 1; p <= 4; ++p) {
        const QString pilot = QStringLiteral("P%1").arg(p);
        EXPECT_EQ(pilots.value(pilot).toInt(), 10 + counted.value(QStringLiteral("Max24H ") + pilot)) << p;
    }
    const auto remarks = fieldByKey(tbl::FLIGHT::TableName, tbl::FLIGHT::Log_No, tbl::FLIGHT::Remarks);
    // Remarks are stored joined by ';'. Both lists are sorted so order is ignored, and a remark
    // lost or stored twice still makes them differ. A flight with no reported remark must have
    // none stored.
    for (auto it = remarks.cbegin(); it != remarks.cend(); ++it) {
        QStringList stored = it.value().toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList reported = remarked.value(it.key());
        stored.sort();
        reported.sort();
        EXPECT_EQ(stored, reported) << it.key().toStdString();
    }

    const auto data = open();
    EXPECT_TRUE(VerifyDatabaseStructure(kDataAlias, kStructureFile, false, data.get()));
    const QStringList faults = AuditRecords(*data, reference);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
    // Both counts must be above zero, so the soak did exercise closing and reopening alongside the
    // edits.
    EXPECT_GT(closes, 0);
    EXPECT_GT(reopens, 0);
    std::cout << "[ figures  ] soak on " << workers << " workstations: " << made << " edits kept of " << edits
              << " tried, " << closes << " closes, " << reopens << " reopens, " << failedCloses
              << " closes or reopens refused, " << renames << " flights renamed and back, " << refusals << " lock refusals told, " << busy
              << " posts refused while the data was busy\n";
}

WG_BOTH_BACKENDS(Soak);

} // namespace
