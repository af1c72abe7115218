#pragma once

#include "reportdocument.h"

#include <QDate>
#include <QVariant>
#include <functional>
#include <memory>

namespace wg::report {

// The rows a report prints, read by position. The engine knows no database: the
// application fills row sets from its queries.
class RowSet {
public:
    virtual ~RowSet() = default;
    virtual qsizetype size() const = 0;
    virtual QVariant value(qsizetype row, const QString& column) const = 0;
};

// Rows held in memory; columns are found without regard to letter case.
class TableRows : public RowSet {
public:
    explicit TableRows(QStringList columns);
    void addRow(QVariantList values);
    qsizetype size() const override { return m_rows.size(); }
    QVariant value(qsizetype row, const QString& column) const override;
    const QStringList& columns() const { return m_columns; }

private:
    QStringList m_columns;
    QHash<QString, qsizetype> m_index;
    QList<QVariantList> m_rows;
};

// The row being printed, and the master row of a sub-report's rows.
struct Row {
    const RowSet* set = nullptr;
    qsizetype index = -1;
    const Row* master = nullptr;

    QVariant value(const QString& column) const { return set && index >= 0 ? set->value(index, column) : QVariant(); }
};

using Calculation = std::function<QVariant(const Row&)>;
using Formatter = std::function<QString(const QVariant&)>;
// Emphasis chosen per value as it prints: bold, underline and colour go into the style.
using Styler = std::function<void(const QVariant& value, const Row& row, TextStyle& style)>;

// One thing in a band, placed in points from the band's top left corner.
struct Item {
    enum class Kind { Label, Field, Calculated, PageNumber, PrintDate, Sum, Line, Box, Ellipse, Image };
    Kind kind = Kind::Label;
    QRectF rect;
    QString text;      // a label's text, a field's column, a page number's template ("Page %1 of %2")
    Calculation calc;  // a calculated item's value, or what a sum adds up (else its column)
    Formatter format;  // the value as text; plain text when not set
    TextStyle style;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool stretch = false; // wraps at word boundaries and makes its band as tall as it needs
    Styler styler;
    QColor pen = Qt::black;
    QColor fill;
    qreal lineWidth = 0.5;
    QImage image;

    static Item label(const QRectF& rect, const QString& text, const TextStyle& style,
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    static Item field(const QRectF& rect, const QString& column, const TextStyle& style, Formatter format = {},
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    static Item calculated(const QRectF& rect, Calculation calc, const TextStyle& style, Formatter format = {},
                           Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    static Item sum(const QRectF& rect, const QString& column, const TextStyle& style, Formatter format = {},
                    Qt::Alignment align = Qt::AlignRight | Qt::AlignTop);
    static Item line(QPointF from, QPointF to, qreal width = 0.5);
    static Item box(const QRectF& rect, const QColor& fill = {}, const QColor& pen = Qt::black);

    // Chained settings.
    Item& stretching() { stretch = true; return *this; }
    Item& styled(Styler s) { styler = std::move(s); return *this; }
};

class BandReport;

// Rows printed below a band each time it prints, laid out by a report of their own (its
// title band heads them, its page bands are not used).
struct SubReport {
    std::shared_ptr<const BandReport> report;
    std::function<std::shared_ptr<const RowSet>(const Row& master)> rows;
    qreal indent = 0;
};

struct Band {
    qreal height = 0;
    QList<Item> items;
    QList<SubReport> subReports;
    std::function<bool(const Row&)> printWhen; // prints always when not set

    bool isEmpty() const { return height <= 0 && items.isEmpty() && subReports.isEmpty(); }
};

// Rows with the same key print between one header and one footer.
struct Group {
    QString keyColumn;
    Band header;
    Band footer;
    bool startNewPage = false;
};

// A banded report: title (first page), page header and footer (every page), group headers
// and footers, one detail band per row, and a summary after the last row.
class BandReport {
public:
    PageSetup page;
    QString name;
    QString caption; // what the preview window and the PDF are titled
    Band title;
    Band pageHeader;
    QList<Group> groups;
    Band detail;
    Band summary;
    Band pageFooter;
};

} // namespace wg::report
