#pragma once

#include <QStringList>
#include <QVariantList>

namespace wg {

// A report's query text, one clause a line, with the values of its "?" parameters kept
// beside the line that holds them: conditions are inserted as lines after the line that
// reads WHERE, and what the user picked reaches the engine only as bound values.
class ReportSql {
public:
    ReportSql() = default;
    explicit ReportSql(const QString& text);

    bool isEmpty() const { return m_lines.isEmpty(); }
    // Whether a line reads WHERE (trimmed, in any case).
    bool hasWhere() const { return whereLine() >= 0; }
    // Inserts a line right after the WHERE line; false (nothing inserted) without one.
    bool insertAfterWhere(const QString& line, const QVariantList& params = {});

    QStringList lines() const;
    // The whole text, lines joined, and its parameters in the order of their "?".
    QString text() const;
    QVariantList parameters() const;

private:
    struct Line {
        QString text;
        QVariantList params;
    };
    qsizetype whereLine() const;

    QList<Line> m_lines;
};

} // namespace wg
