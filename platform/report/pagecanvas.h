#pragma once

#include "reportdocument.h"

namespace wg::report {

// Free drawing on one page, positions in inches from the sheet's top left corner: for
// pages that are charts rather than bands of rows.
class PageCanvas {
public:
    explicit PageCanvas(Page& page)
        : m_page(page)
    {
    }

    void setFont(const QFont& font) { m_style.font = font; }
    void setColour(const QColor& colour) { m_style.colour = colour; }

    // A text whose top is at y, starting at x, ending at x or centred on x.
    void textLeft(qreal x, qreal y, const QString& text);
    void textRight(qreal x, qreal y, const QString& text);
    void textCentre(qreal x, qreal y, const QString& text);
    void line(qreal x1, qreal y1, qreal x2, qreal y2, qreal widthPoints = 0.5);
    // A filled rectangle with an outline.
    void fillRect(const QRectF& inches, const QColor& fill, const QColor& outline = Qt::black);

    static qreal points(qreal inches) { return inches * 72.0; }

private:
    void text(qreal left, qreal y, const QString& text, Qt::Alignment align);

    Page& m_page;
    TextStyle m_style;
};

} // namespace wg::report
