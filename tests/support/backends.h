#pragma once

#include "platform/db/connection.h"

#include <QTemporaryDir>
#include <ostream>
#include <gtest/gtest.h>
#include <memory>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace wg::test {

enum class TestBackend { SQLite, PostgreSQL };

// A fresh, empty data location per test: a temporary folder, or a throwaway database
// on the server named by WG_TEST_PG_URI. Without that variable the PostgreSQL cases
// are skipped, unless WG_REQUIRE_PG is set (as in CI), where they fail.
class BackendTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Another workstation on the same location.
    std::unique_ptr<db::Connection> connectAgain() const;

    // Program, session and configuration folders of the test's own under its scratch folder,
    // given back at tear-down; with the shipped files the program folder gets the built
    // structure file and list archive. Returns the program folder.
    enum class ShippedFiles { No, Yes };
    QString usePrivateFolders(ShippedFiles shipped = ShippedFiles::No);

    // Leaves the location to other programs alone (the data manager's work refuses while
    // anyone is connected): db() is gone for the rest of the test.
    void releaseConnection() { m_db.reset(); }

    db::Connection& db() { return *m_db; }
    QString location() const { return m_location; }
    QString scratchFolder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QString m_location;
    QString m_serverDatabase;
    std::unique_ptr<db::Connection> m_db;
};

std::string backendName(const ::testing::TestParamInfo<TestBackend>& info);
inline void PrintTo(TestBackend backend, std::ostream* os) { *os << (backend == TestBackend::SQLite ? "SQLite" : "PostgreSQL"); }

} // namespace wg::test

#define WG_BOTH_BACKENDS(Suite)                                                                                        \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                                          \
                             ::testing::Values(::wg::test::TestBackend::SQLite, ::wg::test::TestBackend::PostgreSQL), \
                             ::wg::test::backendName)
