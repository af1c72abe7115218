/*
 * Builds DbError values: what() carries the code and detail, and fromSql turns a Qt SQL error into
 * one.
 */
#include "dberror.h"

#include <QCoreApplication>
#include <QSqlError>

namespace wg::db {

namespace {
QByteArray composeMessage(int code, const QString& detail)
{
    return QStringLiteral("Error %1: %2").arg(code).arg(detail).toUtf8();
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
    // Only a duplicate key gets its own translated sentence; every other code shows its detail.
    if (m_code == ErrorCode::DuplicateKey)
        return QCoreApplication::translate("DbError", "Another record already has this value where each value must be unique.");
    return m_detail;
}

DbError DbError::fromSql(const QSqlError& error, int code, const QString& context)
{
    // The engine's own text is preferred, Qt's text standing in when the driver gave none; the
    // statement goes in front.
    QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (!context.isEmpty())
        detail = context + QStringLiteral(": ") + detail;
    return DbError(code, detail);
}

} // namespace wg::db
