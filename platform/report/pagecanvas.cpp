/*
 * Converts positions in inches into points and adds text, lines and boxes to one Page, using the
 * font and colour set last.
 */
#include "pagecanvas.h"

#include "pagerenderer.h"

namespace wg::report {

void PageCanvas::text(qreal left, qreal y, const QString& text, Qt::Alignment align)
{
    const qreal width = textWidth(text, m_style.font);
    const qreal height = textHeight(text, m_style.font, width + 1, false);
    // Right alignment moves the start left by the text's width so that it ends at x; a text 50
    // points wide right-aligned at 2 inches starts at 144 - 50 = 94 points. The item itself is
    // always left-aligned in a rect sized to the text.
    qreal x = points(left);
    if (align & Qt::AlignRight)
        x -= width;
    else if (align & Qt::AlignHCenter)
        x -= width / 2;
    m_page.addText(QRectF(x, points(y), width + 1, height), text, m_style, Qt::AlignLeft | Qt::AlignTop);
}

void PageCanvas::textLeft(qreal x, qreal y, const QString& text) { this->text(x, y, text, Qt::AlignLeft); }
void PageCanvas::textRight(qreal x, qreal y, const QString& text) { this->text(x, y, text, Qt::AlignRight); }
void PageCanvas::textCentre(qreal x, qreal y, const QString& text) { this->text(x, y, text, Qt::AlignHCenter); }

void PageCanvas::line(qreal x1, qreal y1, qreal x2, qreal y2, qreal widthPoints)
{
    m_page.addLine(QPointF(points(x1), points(y1)), QPointF(points(x2), points(y2)), widthPoints);
}

void PageCanvas::fillRect(const QRectF& inches, const QColor& fill, const QColor& outline)
{
    m_page.addBox(QRectF(points(inches.left()), points(inches.top()), points(inches.width()), points(inches.height())),
                  fill, outline);
}

} // namespace wg::report
