/*
 * Measures text and draws laid-out pages. Measurement uses a 72-dpi image so that font metrics
 * come out in points, the unit the layout uses. paintPage scales any painter from points to its
 * device's resolution, draws one page's items in order and fills in the page count. writePdf and
 * writePngs drive it over every page of a document.
 */
#include "pagerenderer.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace wg::report {

namespace {

constexpr qreal kPointsPerInch = 72.0;

// A device of 72 dots per inch: its font metrics are in points.
const QPaintDevice& pointDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // 72 dots per inch is 72 / 0.0254, about 2835 dots per metre once rounded.
        const int dotsPerMetre = qRound(kPointsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

int textFlags(const PageItem& item)
{
    // A text wider than its place runs over rather than being cut off unseen.
    return int(item.align) | (item.wrap ? int(Qt::TextWordWrap) : int(Qt::TextDontClip));
}

QString shownText(const PageItem& item, const Document& document)
{
    // While layout goes on the total is unknown, so a page-count text shows ? until the document
    // is complete.
    if (!item.text.contains(kPageCountMark))
        return item.text;
    return QString(item.text).replace(kPageCountMark, document.complete() ? QString::number(document.pageCount())
                                                                          : QStringLiteral("?"));
}

// Painting happens in points on a painter scaled to the device: a font's point size is
// turned back so that the device's own conversion does not count twice.
QFont deviceFont(const QFont& font, const QPaintDevice& device)
{
    QFont scaled = font;
    // The painter already scales points by dpi/72, and the device turns point sizes into pixels by
    // the same factor; dividing once cancels the double count. Example: a 10-point font on a
    // 600-dpi writer becomes 1.2 points, which the scale brings back to 10 points on paper.
    scaled.setPointSizeF(font.pointSizeF() * kPointsPerInch / device.logicalDpiY());
    return scaled;
}

QPen itemPen(const PageItem& item)
{
    if (!item.pen.isValid())
        return Qt::NoPen;
    QPen pen(item.pen);
    pen.setWidthF(item.lineWidth);
    return pen;
}

} // namespace

qreal textHeight(const QString& text, const QFont& font, qreal width, bool wrap)
{
    const QFontMetricsF metrics(font, &pointDevice());
    // An empty text still takes one line's height, so an empty stretching item keeps one line.
    if (text.isEmpty())
        return metrics.height();
    const int flags = wrap ? int(Qt::TextWordWrap) : 0;
    // The very tall rect leaves only the width to limit the layout.
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), flags, text).height();
}

qreal textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font, &pointDevice()).horizontalAdvance(text);
}

void paintPage(QPainter& painter, const Document& document, qsizetype pageIndex)
{
    const QPaintDevice& device = *painter.device();
    // save and restore leave the caller's painter as it was, so one painter can draw page after
    // page.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(device.logicalDpiX() / kPointsPerInch, device.logicalDpiY() / kPointsPerInch);
    // Most items share their font and colour with the one before: set only changes.
    const QFont* lastFont = nullptr;
    for (const PageItem& item : document.pages().at(pageIndex).items()) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            if (!lastFont || *lastFont != item.style.font) {
                painter.setFont(deviceFont(item.style.font, device));
                lastFont = &item.style.font;
            }
            // A line or box before may have left a pen of another style or no pen, so the pen is
            // also reset when its style is not solid.
            if (painter.pen().color() != item.style.colour || painter.pen().style() != Qt::SolidLine)
                painter.setPen(item.style.colour);
            painter.drawText(item.rect, textFlags(item), shownText(item, document));
            break;
        case PageItem::Kind::Line:
            painter.setPen(itemPen(item));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case PageItem::Kind::Box:
        case PageItem::Kind::Ellipse:
            painter.setPen(itemPen(item));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            if (item.kind == PageItem::Kind::Box)
                painter.drawRect(item.rect);
            else
                painter.drawEllipse(item.rect);
            painter.setBrush(Qt::NoBrush);
            break;
        case PageItem::Kind::Image:
            painter.drawImage(item.rect, item.image);
            break;
        }
    }
    painter.restore();
}

void writePdf(const Document& document, const QString& path)
{
    QPdfWriter writer(path);
    writer.setTitle(document.title());
    writer.setCreator(QStringLiteral("Wingledger"));
    // At 600 dpi paintPage scales each point by 600/72.
    writer.setResolution(600);
    writer.setPageLayout(document.setup().pageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
    for (qsizetype i = 0; i < document.pageCount(); ++i) {
        // begin already opened the first page; each further page needs newPage.
        if (i > 0)
            writer.newPage();
        paintPage(painter, document, i);
    }
    if (!painter.end())
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
}

QStringList writePngs(const Document& document, const QString& basePath, int dotsPerInch)
{
    QStringList files;
    const QSizeF points = document.setup().pageSize();
    // Example: a Letter sheet of 612 by 792 points at 100 dpi gives 850 by 1100 pixels.
    const QSize pixels = (points * dotsPerInch / kPointsPerInch).toSize();
    for (qsizetype i = 0; i < document.pageCount(); ++i) {
        QImage image(pixels, QImage::Format_RGB32);
        // The image's own resolution makes paintPage scale by dotsPerInch/72.
        const int dotsPerMetre = qRound(dotsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        image.fill(Qt::white);
        {
            // The painter ends with this block, before the image is saved.
            QPainter painter(&image);
            paintPage(painter, document, i);
        }
        // Files are numbered from 1.
        const QString file = QStringLiteral("%1-%2.png").arg(basePath).arg(i + 1);
        if (!image.save(file))
            throw std::runtime_error(QStringLiteral("Cannot write %1").arg(file).toStdString());
        files << file;
    }
    return files;
}

} // namespace wg::report
