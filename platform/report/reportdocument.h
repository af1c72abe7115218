#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <memory>

namespace wg::report {

// Paper, orientation and margins of a report; every position on a page is in points
// (1/72 inch) from the page's top left corner.
struct PageSetup {
    QPageSize::PageSizeId paper = QPageSize::Letter;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    qreal margin = 36; // points, on every side

    QSizeF pageSize() const;       // the whole sheet
    QRectF printableRect() const;  // inside the margins
    QPageLayout pageLayout() const; // for printers and PDF writers
};

// What a text looks like: its font (bold, underline) and colour.
struct TextStyle {
    QFont font;
    QColor colour = Qt::black;
};

// One thing drawn on a page, already placed.
struct PageItem {
    enum class Kind { Text, Line, Box, Ellipse, Image };
    Kind kind = Kind::Text;
    QRectF rect;         // for a line, from its top left to its bottom right corner
    QString text;        // may hold kPageCountMark, filled in when the page is drawn
    TextStyle style;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    QColor pen = Qt::black; // outline; invalid for none
    QColor fill;            // invalid for none
    qreal lineWidth = 0.5;
    QImage image;
};

// Stands in a text for the number of pages, known only once the last page is laid out.
inline const QString kPageCountMark = QStringLiteral("\x01PAGES\x01");

class Page {
public:
    const QList<PageItem>& items() const { return m_items; }
    void add(PageItem item) { m_items.append(std::move(item)); }
    void addText(const QRectF& rect, const QString& text, const TextStyle& style, Qt::Alignment align, bool wrap = false);
    void addLine(QPointF from, QPointF to, qreal width = 0.5, const QColor& colour = Qt::black);
    void addBox(const QRectF& rect, const QColor& fill, const QColor& pen = Qt::black, qreal width = 0.5);

private:
    QList<PageItem> m_items;
};

// The laid-out pages of one report. Pages are added as the layout goes on; complete() tells
// when the last one is there. Made shared, so that a page handed on while the rest is laid
// out can give a preview its own hold on the document.
class Document : public std::enable_shared_from_this<Document> {
public:
    explicit Document(PageSetup setup = {}, QString title = {})
        : m_setup(setup)
        , m_title(std::move(title))
    {
    }

    const PageSetup& setup() const { return m_setup; }
    const QString& title() const { return m_title; }
    const QList<Page>& pages() const { return m_pages; }
    qsizetype pageCount() const { return m_pages.size(); }
    bool complete() const { return m_complete; }

    Page& newPage();
    void finish() { m_complete = true; }

private:
    PageSetup m_setup;
    QString m_title;
    QList<Page> m_pages;
    bool m_complete = false;
};

} // namespace wg::report
