/*
 * Shared fixtures for the access tests. ScriptedPrompts stands in for the login, new-password and
 * administration-password dialogs by handing out queued answers in order. SchemaTest builds on
 * BackendTest to give each test a data location registered under the WINGLDGR alias and verified
 * against the schema resource, with program and configuration folders of its own. Its helpers
 * write REGS and Pilots rows directly through db::Table and read REGS columns back through SQL, so
 * tests see what the engine really holds rather than what the administration code reports. All
 * helpers use db(), so they need a completed SetUp.
 */
#pragma once

#include "access/login.h"
#include "access/passwordhash.h"
#include "datacore/rightchecks.h"
#include "dbstructure/aliasregistry.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/table.h"
#include "platform/os/folders.h"
#include "support/backends.h"

#include <QDir>
#include <QFile>
#include <deque>
#include <set>

namespace wg::test {

// The password dialogs answered from a script; an unscripted one is a Cancel.
class ScriptedPrompts final : public LoginPrompts {
public:
    // Each queue is consumed from the front; a std::nullopt entry scripts a Cancel.
    std::deque<std::optional<LoginEntry>> logins;
    std::deque<std::optional<NewPasswordEntry>> newPasswords;
    std::deque<std::optional<QString>> adminPasswords;
    // Counts every askLogin call, including ones answered from an empty queue.
    int loginsAsked = 0;
    // Every caption passed to askNewPassword, in call order, so tests can check which dialog was
    // asked for.
    QStringList newPasswordCaptions;

    std::optional<LoginEntry> askLogin() override
    {
        ++loginsAsked;
        return pop(logins);
    }
    std::optional<NewPasswordEntry> askNewPassword(const QString& caption) override
    {
        newPasswordCaptions << caption;
        return pop(newPasswords);
    }
    std::optional<QString> askAdminPassword() override { return pop(adminPasswords); }

private:
    // Hands out the front answer and removes it, so each scripted answer is used once; an empty
    // queue gives std::nullopt, which reads as a Cancel.
    template <typename T>
    static std::optional<T> pop(std::deque<std::optional<T>>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        std::optional<T> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A data location with the whole schema, and program and configuration folders of
// its own.
class SchemaTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Nothing below can run when the base setup skipped or failed the test, because there is
        // no database to build on.
        if (IsSkipped() || HasFailure())
            return;
        program = usePrivateFolders();
        // The location is registered under the alias before the structure check, which is given
        // the alias name rather than the path.
        SetAliasPath(QStringLiteral("WINGLDGR"), location(), TableType::ADT);
        ASSERT_TRUE(VerifyDatabaseStructure(QStringLiteral("WINGLDGR"),
                                            QStringLiteral(WG_SOURCE_DIR "/resources/wingldgr.ads"), true, &db()));
    }
    void TearDown() override
    {
        BackendTest::TearDown();
    }

    // A user written straight into REGS; the stored password is taken as given.
    void addUser(const QString& name, const QString& storedPassword, const std::set<int>& rights = {},
                 const QString& pilotNo = {})
    {
        db::Table users(&db(), QStringLiteral("REGS"));
        users.open();
        users.append();
        users.field(QStringLiteral("Username"))->setValue(name);
        // Stored verbatim, so a test can seed a clear password or a ready-made hash.
        users.field(QStringLiteral("Password"))->setValue(storedPassword);
        users.field(QStringLiteral("Pilot_No"))->setValue(pilotNo);
        // Every right column is written, true for those listed in rights and false for the rest,
        // so the row never depends on column defaults.
        for (int right = 0; right < Right::Count; ++right)
            users.field(rightField(right))->setValue(rights.count(right) > 0);
        users.post();
    }

    void addPilot(const QString& number, const QString& lastName)
    {
        db::Table pilots(&db(), QStringLiteral("Pilots"));
        pilots.open();
        pilots.append();
        pilots.field(QStringLiteral("Pilot_No"))->setValue(number);
        pilots.field(QStringLiteral("Last_Name"))->setValue(lastName);
        pilots.post();
    }

    // One column of REGS as the engine holds it, by user name.
    QMap<QString, QString> rawColumn(const QString& column)
    {
        QMap<QString, QString> values;
        // The column name is upper-cased inside the quotes, matching the capitalised USERNAME and
        // REGS. A user name appearing twice keeps only its last row in the map.
        QSqlQuery& q = db().run(QStringLiteral("SELECT \"USERNAME\", \"%1\" FROM \"REGS\"").arg(column.toUpper()));
        while (q.next())
            values.insert(q.value(0).toString(), q.value(1).toString());
        // Ends the result set of the query db() hands back, before the next statement is run on
        // it.
        q.finish();
        return values;
    }

    QString program;
};

} // namespace wg::test
