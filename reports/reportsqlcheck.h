#pragma once

#include <QCoreApplication>
#include <QSet>
#include <QString>

namespace wg {

// What a report's query may say, checked on its tokens before any engine sees it: one
// SELECT (or WITH ... SELECT) that reads tables of the data dictionary only, calls only
// the aggregate, text, date and number functions reports need, and says nothing that
// writes, locks or reaches outside the data. The engines hold the same line on their
// own (ReadOnlySession); this check is what tells the user why in a sentence.
class ReportSqlCheck {
    Q_DECLARE_TR_FUNCTIONS(ReportSqlCheck)
public:
    // The tables a report may read (any letter case); the users' table never is one.
    explicit ReportSqlCheck(const QSet<QString>& readableTables);

    // The tables of the data dictionary the program was built with, read once.
    static const ReportSqlCheck& Shipped();

    // Throws db::RuleError with what is wrong. `values` is the number of "?" marks
    // the query must hold (0 for typed SQL). Returns the text as the engines run it.
    QString require(const QString& sql, qsizetype values) const;

    const QSet<QString>& readableTables() const { return m_tables; }

private:
    QSet<QString> m_tables;
};

} // namespace wg
