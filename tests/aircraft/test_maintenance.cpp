/*
 * Pins the wording of the maintenance history lines and checks where a line goes in the notes. It
 * also copies maintenance items between aircraft and compares the copies with their sources. The
 * line tests fix the local clock so every line begins with the same stamp. MaintenanceCopy seeds
 * two aircraft through OpsModule and reads stored rows back sorted by name. The tests expect the
 * copies' keys to be drawn from the local clock, so the fixture ticks that clock on each reading
 * and the failure test times its readings to collide with a stored key.
 */
#include "aircraft/maintenancehistory.h"
#include "datacore/options.h"
#include "datacore/recordkey.h"
#include "platform/db/expression.h"
#include "support/opsmodule.h"

#include <QScopeGuard>

#include <algorithm>

using namespace wg;
using namespace wg::db;

namespace {

// The local time fixes the history stamp; the UTC time is what each copy gets as Modified.
const QDateTime kNow(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
const QDateTime kUtcNow(QDate(2024, 5, 1), QTime(15, 0), Qt::UTC);

// Each line starts with the 09:00 stamp. Hours are six characters wide with one decimal, cycles
// are unpadded, dates are MM/dd/yyyy and an invalid date is empty. true picks the action or
// component wording and false the inspection or system one. Aircraft numbers are trimmed.
TEST(MaintenanceHistory, LinesReadAsTheyAlwaysHave)
{
    InitOptions();
    os::Clock::setLocalNow([] { return kNow; });
    // The guard resets the clock even if an expectation fails, so the fixed time does not leak
    // into later tests.
    const auto reset = qScopeGuard([] { os::Clock::reset(); });
    const std::pair<QString, const char*> lines[] = {
        {NewComponentLine(), "New component installed"},
        {RecordedLine(false, QDate(2024, 5, 1), 1523.4, 812), "Inspection Recorded - [05/01/2024, 1523.4, 812]"},
        {RecordedLine(true, QDate(2024, 5, 1), 12.0, 3), "Action Recorded - [05/01/2024,   12.0, 3]"},
        {TotalHoursChangedLine(true, 100.0, 110.0), "Component hours manually changed from [ 100.0] to [ 110.0]"},
        {TotalCyclesChangedLine(false, 5, 7), "System cycles manually changed from [5] to [7]"},
        {LastDateChangedLine(true, QDate(2024, 4, 1), QDate(2024, 5, 1)),
         "Last action date manually changed from [04/01/2024] to [05/01/2024]"},
        {LastDateChangedLine(false, QDate(), QDate(2024, 5, 1)),
         "Last inspection date manually changed from [] to [05/01/2024]"},
        {LastHoursChangedLine(false, 50.0, 1523.4), "Last inspection hours manually changed from [  50.0] to [1523.4]"},
        {LastCyclesChangedLine(true, 0, 812), "Last action cycles manually changed from [0] to [812]"},
        {ComponentMovedLine(QStringLiteral("N123 "), QStringLiteral("N456")), "Component moved from [N123] to [N456]"},
    };
    for (const auto& [line, text] : lines)
        EXPECT_EQ(line, QStringLiteral("05/01/2024 09:00: ") + QString::fromLatin1(text));
}

// Append adds the line after a newline at the end, and Insert puts it before one at the start. On
// empty notes both give the bare line with no newline.
TEST(MaintenanceHistory, EventsGoAtTheEndAndCorrectionsOnTop)
{
    const QString line = QStringLiteral("L");
    EXPECT_EQ(AppendHistoryLine(QString(), line), line);
    EXPECT_EQ(InsertHistoryLine(QString(), line), line);
    EXPECT_EQ(AppendHistoryLine(QStringLiteral("a\nb"), line), QStringLiteral("a\nb\nL"));
    EXPECT_EQ(InsertHistoryLine(QStringLiteral("a\nb"), line), QStringLiteral("L\na\nb"));
}

// Aircraft A with two inspections and a component, each with times and notes; aircraft B
// with one inspection of its own.
class MaintenanceCopy : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        // Stops if the base setup skipped or failed, since the database may not be there to seed.
        if (IsSkipped() || HasFailure())
            return;
        // Each local reading is 1 ms after the last, so every copy draws a different key, while
        // UTC stays at 15:00.
        os::Clock::setLocalNow([tick = qint64(0)]() mutable { return kNow.addMSecs(++tick); });
        os::Clock::setUtcNow([] { return kUtcNow; });
        addItem(QStringLiteral("K1"), QStringLiteral("A"), QStringLiteral("Annual"), false,
                QStringLiteral("Signed off by J. Smith"));
        addItem(QStringLiteral("K2"), QStringLiteral("A"), QStringLiteral("100 Hour"), false, QString());
        addItem(QStringLiteral("K3"), QStringLiteral("A"), QStringLiteral("Starter"), true, QStringLiteral("Overhauled 2023"));
        addItem(QStringLiteral("K4"), QStringLiteral("B"), QStringLiteral("Pitot static"), false, QString());
    }

    // Components get System_No 1 and action OVH, and inspections get 0 and ISP. Comp_ID is SN-
    // followed by the name, and every item has the same frequencies, times and dates.
    void addItem(const QString& key, const QString& acft, const QString& name, bool component, const QString& notes)
    {
        addRow("ACFTINSP", {{"Inspection_ID", key},
                            {"Acft_No", acft},
                            {"Comp_Name", name},
                            {"Component", component},
                            {"System_No", component ? 1 : 0},
                            {"GAMA_Index", "05-20"},
                            {"Comp_ID", QString(QStringLiteral("SN-") + name)},
                            {"Notes", notes},
                            {"Action", component ? "OVH" : "ISP"},
                            {"Freq_Hrs", 100.0},
                            {"Freq_Cyc", 500},
                            {"Freq_Int", 12},
                            {"Freq_DM", "M"},
                            {"Comp_Hrs", 1523.4},
                            {"Comp_Cyc", 812},
                            {"Insp_Date", QDate(2024, 1, 15)},
                            {"Insp_Hrs", 1500.0},
                            {"Insp_Cyc", 800},
                            {"Insp_Due_Date", QDate(2025, 1, 31)},
                            {"Insp_Due_Hrs", 1600.0},
                            {"Hrs_Rem", 76.6}});
    }

    // The items of an aircraft as stored, by name.
    QList<QVariantMap> itemsOf(const QString& acft)
    {
        Table t(&db(), QStringLiteral("ACFTINSP"));
        // Sorting by Comp_Name gives the order 100 Hour, Annual, Starter, which the expected lists
        // follow.
        t.setIndexFieldNames(QStringLiteral("Comp_Name"));
        t.setFilter(filterEquals(QStringLiteral("Acft_No"), acft));
        t.setFiltered(true);
        t.open();
        QList<QVariantMap> rows;
        for (t.first(); !t.eof(); t.next()) {
            QVariantMap row;
            for (const auto& f : t.fields())
                row.insert(f->name(), f->value());
            rows << row;
        }
        return rows;
    }

    static QStringList names(const QList<QVariantMap>& rows)
    {
        QStringList result;
        for (const QVariantMap& row : rows)
            result << row.value(QStringLiteral("Comp_Name")).toString();
        return result;
    }
};

// Each kind is copied from A to a fresh aircraft, C1, C2 or C3. Copies get new keys, keep the
// definition fields, have every time and date field null and carry the UTC now as Modified. No
// message is shown, the working text is logged and the busy state ends cleared.
TEST_P(MaintenanceCopy, CopiesTheChosenKindAsNewDefinitionsWithoutTimes)
{
    const std::pair<CopyKind, QStringList> cases[] = {
        {CopyKind::Components, {QStringLiteral("Starter")}},
        {CopyKind::Inspections, {QStringLiteral("100 Hour"), QStringLiteral("Annual")}},
        {CopyKind::Both, {QStringLiteral("100 Hour"), QStringLiteral("Annual"), QStringLiteral("Starter")}},
    };
    const QList<QVariantMap> source = itemsOf(QStringLiteral("A"));
    int n = 0;
    for (const auto& [kind, expected] : cases) {
        const QString to = QStringLiteral("C%1").arg(++n);
        SCOPED_TRACE(to.toStdString());
        dialogs.clear();
        ASSERT_TRUE(CopyMaintenanceItems(*ops, QStringLiteral("A"), to, kind));
        const QList<QVariantMap> copies = itemsOf(to);
        ASSERT_EQ(names(copies), expected);
        for (const QVariantMap& copy : copies) {
            const QString name = copy.value(QStringLiteral("Comp_Name")).toString();
            const QVariantMap original = *std::find_if(source.cbegin(), source.cend(), [&name](const QVariantMap& row) {
                return row.value(QStringLiteral("Comp_Name")).toString() == name;
            });
            EXPECT_FALSE(QStringList({"K1", "K2", "K3", "K4"}).contains(copy.value(QStringLiteral("Inspection_ID")).toString()))
                << "a new key";
            for (const char* kept : {"System_No", "Comp_ID", "GAMA_Index", "Notes", "Freq_Int", "Freq_DM", "Freq_Hrs",
                                     "Freq_Cyc", "Action", "Component"})
                EXPECT_EQ(copy.value(QString::fromLatin1(kept)), original.value(QString::fromLatin1(kept))) << kept;
            for (const char* empty : {"Comp_Hrs", "Comp_Cyc", "Insp_Date", "Insp_Hrs", "Insp_Cyc", "Insp_Due_Date",
                                      "Insp_Due_Hrs", "Hrs_Rem"})
                EXPECT_TRUE(copy.value(QString::fromLatin1(empty)).isNull()) << empty;
            EXPECT_EQ(copy.value(QStringLiteral("Modified")).toDateTime(), kUtcNow);
        }
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_TRUE(dialogs.workingLog().contains(QStringLiteral("Copying maintenance records...")));
        EXPECT_FALSE(dialogs.busy());
    }
    // Comparing whole rows proves the source items kept every field, notes and times included.
    EXPECT_EQ(itemsOf(QStringLiteral("A")), source) << "the \"From\" aircraft is not touched";
}

TEST_P(MaintenanceCopy, AFailurePartWayLeavesTheDestinationWithoutAnyCopy)
{
    // A workstation whose clock ran behind stored an item under the key the second copy
    // draws: that copy is refused after the first was written.
    const QDateTime behind(QDate(2023, 1, 1), QTime(8, 0), Qt::UTC);
    os::Clock::setLocalNow([behind] { return behind; });
    const QString taken = NewRecordKey();
    addItem(taken, QStringLiteral("Z"), QStringLiteral("Stray"), false, QString());
    int readings = 0;
    // The first reading, a minute ahead, yields a free key. The second returns the exact time the
    // stray item was keyed under, so that copy collides.
    os::Clock::setLocalNow([behind, &readings] { return ++readings == 2 ? behind : behind.addSecs(60 * readings); });

    // The failed copy must report once, leave no transaction open and undo the copy already
    // written, leaving B with only its own item.
    EXPECT_FALSE(CopyMaintenanceItems(*ops, QStringLiteral("A"), QStringLiteral("B"), CopyKind::Both));
    EXPECT_EQ(readings, 2) << "the failure came with the second copy";
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Maintenance item copy failed. Try again later.")});
    EXPECT_FALSE(ops->adcOps()->inTransaction());
    EXPECT_EQ(names(itemsOf(QStringLiteral("B"))), QStringList{QStringLiteral("Pitot static")});
    EXPECT_EQ(itemsOf(QStringLiteral("A")).size(), 3);

    // Ticking a second per reading gives fresh keys, so the retry adds all three of A's items to
    // B's one.
    os::Clock::setLocalNow([tick = qint64(0)]() mutable { return kNow.addSecs(++tick); });
    EXPECT_TRUE(CopyMaintenanceItems(*ops, QStringLiteral("A"), QStringLiteral("B"), CopyKind::Both)) << "tried again";
    EXPECT_EQ(itemsOf(QStringLiteral("B")).size(), 4);
}

TEST_P(MaintenanceCopy, AnAircraftCopiedOntoItselfGetsNothing)
{
    // The destination "A " with a trailing space is taken as A. Nothing is copied and no message
    // shown, yet the call still succeeds.
    EXPECT_TRUE(CopyMaintenanceItems(*ops, QStringLiteral("A"), QStringLiteral("A "), CopyKind::Both));
    EXPECT_EQ(itemsOf(QStringLiteral("A")).size(), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Instantiates the MaintenanceCopy tests through WG_BOTH_BACKENDS.
WG_BOTH_BACKENDS(MaintenanceCopy);

} // namespace
