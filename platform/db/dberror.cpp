#include "dberror.h"

#include <QSqlError>

namespace wg::db {

namespace {
QByteArray composeMessage(int code, const QString& detail)
{
    return QStringLiteral("Error %1: %2").arg(code).arg(detail).toUtf8();
}

bool isUniqueViolation(const QString& nativeCode)
{
    // SQLite: SQLITE_CONSTRAINT_UNIQUE / _PRIMARYKEY; PostgreSQL: unique_violation.
    return nativeCode == QLatin1String("2067") || nativeCode == QLatin1String("1555")
        || nativeCode == QLatin1String("23505");
}

bool isBusy(const QString& nativeCode)
{
    // SQLite: SQLITE_BUSY / SQLITE_LOCKED; PostgreSQL: lock_not_available.
    return nativeCode == QLatin1String("5") || nativeCode == QLatin1String("6")
        || nativeCode == QLatin1String("55P03");
}
} // namespace

DbError::DbError(int code, const QString& detail)
    : std::runtime_error(composeMessage(code, detail).toStdString())
    , m_code(code)
    , m_detail(detail)
{
}

QString DbError::userMessage() const
{
    if (m_code == ErrorCode::DuplicateKey)
        return QStringLiteral("Another record already has this value where each value must be unique.");
    return m_detail;
}

DbError DbError::fromSql(const QSqlError& error, const QString& context)
{
    const QString native = error.nativeErrorCode();
    QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (!context.isEmpty())
        detail = context + QStringLiteral(": ") + detail;
    if (isUniqueViolation(native))
        return DbError(ErrorCode::DuplicateKey, detail);
    if (isBusy(native))
        return DbError(ErrorCode::RecordLocked, detail);
    return DbError(ErrorCode::General, detail);
}

} // namespace wg::db
