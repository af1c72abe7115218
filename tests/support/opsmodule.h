/*
 * Builds the operations module over a fresh location for each backend. The base class creates and
 * opens the location, and the alias is pointed at it. The shipped structure file then creates the
 * tables, and the module gets a second connection of its own. The helpers write either through the
 * module's tables and insert rules or through plain table objects on the test's connection.
 * TearDown releases the module, restores the clock, and only then lets the base class drop the
 * location.
 */
#pragma once

#include "backends.h"
#include "datacore/dmops.h"
#include "datacore/pilotlogrules.h"
#include "dbstructure/aliasregistry.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/expression.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"

#include <QDir>

namespace wg::test {

using db::Table;

// The module over a data location built from the shipped structure file.
class OpsModule : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped PostgreSQL case or a failure in the base setup leaves no location to build the
        // structure on.
        if (IsSkipped() || HasFailure())
            return;
        usePrivateFolders();
        SetAliasPath(QStringLiteral("WINGLDGR"), location(), TableType::ADT);
        ASSERT_TRUE(VerifyDatabaseStructure(QStringLiteral("WINGLDGR"), QStringLiteral(WG_SOURCE_DIR "/resources/wingldgr.ads"),
                                            true, &db()));
        // Sleeps become no-ops, so waits in the module cost the test no time; TearDown puts the
        // clock back.
        os::Clock::setSleeper([](int) {});
        ops = std::make_unique<TdmOps>();
        // The module works on a connection separate from db(), so the test sees its writes the way
        // another workstation would.
        ops->setOpsConnection(connectAgain(), true);
    }
    void TearDown() override
    {
        // The module and its connection must go before the base class closes and drops the
        // location.
        ops.reset();
        os::Clock::reset();
        BackendTest::TearDown();
    }

    void addPilot(const QString& number, const QString& name)
    {
        Table& pilots = ops->table(QStringLiteral("tblPilots"));
        pilots.append();
        pilots.field(QStringLiteral("Pilot_No"))->setValue(number);
        pilots.field(QStringLiteral("Last_Name"))->setValue(name);
        pilots.post();
    }

    // The records of a stored table whose field holds the value.
    int countWhere(const char* table, const char* field, const QString& value)
    {
        // A separate table object on the test's connection counts what is stored, independent of
        // where the module's cursor stands.
        db::Table t(&db(), QString::fromLatin1(table));
        t.setFilter(db::filterEquals(QString::fromLatin1(field), value));
        t.setFiltered(true);
        t.open();
        return t.recordCount();
    }

    // A record posted through a plain table object of the data location.
    void addRow(const char* table, const QVariantMap& values)
    {
        Table t(&db(), QString::fromLatin1(table));
        t.open();
        t.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.field(it.key())->setValue(it.value());
        t.post();
    }

    void addLogEntry(const QString& entry, const QDate& date)
    {
        Table& log = ops->table(QStringLiteral("tblPilotLog"));
        // The pilot log's insert rule starts the new record; entry number and date are set on it
        // before posting.
        ops->pilotLog().tblPilotLogInsert();
        log.field(QStringLiteral("Entry_No"))->setValue(entry);
        log.field(QStringLiteral("Dep_Date"))->setValue(date);
        log.post();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TdmOps> ops;
};

} // namespace wg::test
