#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

namespace wg::db {

// Engine error codes that the rules test by number.
namespace ErrorCode {
constexpr int RecordLocked = 5035;    // record locked by another user
constexpr int DuplicateKey = 7057;    // duplicate value in a unique index
constexpr int TableInUse = 7008;      // table in exclusive use elsewhere, or open elsewhere when exclusive use is asked
constexpr int NoSuchTable = 7041;     // table not found
constexpr int BadExpression = 7200;   // filter or index expression cannot be parsed
constexpr int General = 5000;         // any other engine failure
}

// An engine failure. what() reads "Error NNNN: detail" for logs; rules test code(),
// never the text, and a box shows userMessage().
class DbError : public std::runtime_error {
public:
    DbError(int code, const QString& detail);

    int code() const { return m_code; }
    QString detail() const { return m_detail; }
    QString text() const { return QString::fromUtf8(what()); }
    // What a user is told: a sentence, without the engine's number.
    QString userMessage() const;

    // A Qt SQL error, with the code its engine's dialect gave it.
    static DbError fromSql(const QSqlError& error, int code, const QString& context = {});

private:
    int m_code;
    QString m_detail;
};

// A rule refused a change: what() is the rule's own message, told to the user as it is.
class RuleError : public std::runtime_error {
public:
    explicit RuleError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// The silent abort: leaves the current operation without a message.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace wg::db
