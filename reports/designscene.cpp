/*
 * Draws a CustomTemplate as a stack of bands and lets the mouse select, move and resize its items
 * without touching the template. show rebuilds the whole scene: for each band a caption strip and
 * a white printing area, recorded in m_bandAreas, and one DesignItem per template item, tagged
 * with its band and list index. When a mouse drag ends, DesignItem calls itemsReleased. That
 * reports every item whose rectangle differs from the one remembered at show, in coordinates of
 * the band under its centre. Column drops and clicks are turned into a band index through bandAt
 * and reported as signals.
 */
#include "designscene.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QMimeData>
#include <QPainter>

namespace wg {

namespace {
// Side of the square resize handle at an item's lower right corner, in scene units.
constexpr qreal kHandle = 5;
// Keys under which each DesignItem keeps its band and item index through QGraphicsItem::setData.
constexpr int kRefBand = 0;
constexpr int kRefItem = 1;

QString bandCaption(const TemplateBand& band)
{
    switch (band.kind) {
    case TemplateBand::Kind::Title: return DesignScene::tr("Title");
    case TemplateBand::Kind::PageHeader: return DesignScene::tr("Page Header");
    case TemplateBand::Kind::GroupHeader: return DesignScene::tr("Group Header: %1").arg(band.groupColumn);
    case TemplateBand::Kind::Detail: return DesignScene::tr("Detail");
    case TemplateBand::Kind::GroupFooter: return DesignScene::tr("Group Footer: %1").arg(band.groupColumn);
    case TemplateBand::Kind::Summary: return DesignScene::tr("Summary");
    case TemplateBand::Kind::PageFooter: return DesignScene::tr("Page Footer");
    }
    // Reached only for a kind outside the listed values; the caption is then empty.
    return {};
}
} // namespace

// One item of a band: drawn as it will print, dragged to move, its corner dragged to resize.
class DesignItem : public QGraphicsRectItem {
public:
    DesignItem(DesignScene& scene, const DesignRef& ref, const TemplateItem& item, QPointF bandOrigin)
        : QGraphicsRectItem(QRectF(QPointF(0, 0), item.rect.size()))
        , m_scene(scene)
        , m_item(item)
    {
        // Scene position is the band's top-left corner plus the item's offset within the band.
        setPos(bandOrigin + item.rect.topLeft());
        setData(kRefBand, ref.band);
        setData(kRefItem, ref.item);
        setFlags(ItemIsSelectable | ItemIsMovable);
        setAcceptHoverEvents(true);
        // Above the caption strips and band areas, which sit at -1.
        setZValue(1);
    }

    DesignRef ref() const { return {data(kRefBand).toInt(), data(kRefItem).toInt()}; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF r = rect();
        painter->setRenderHint(QPainter::Antialiasing);
        switch (m_item.kind) {
        case TemplateItem::Kind::Line:
            // Widths under 0.5 are drawn at 0.5.
            painter->setPen(QPen(m_item.colour, std::max<qreal>(m_item.lineWidth, 0.5)));
            // A line runs through the centre along the longer side of its rectangle, so a
            // rectangle 100 wide and 2 tall gives a horizontal line.
            if (r.width() >= r.height())
                painter->drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            else
                painter->drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
            break;
        case TemplateItem::Kind::Box:
        case TemplateItem::Kind::Ellipse:
            painter->setPen(QPen(m_item.colour, std::max<qreal>(m_item.lineWidth, 0.5)));
            // An invalid fill colour means no fill.
            painter->setBrush(m_item.fill.isValid() ? QBrush(m_item.fill) : QBrush(Qt::NoBrush));
            m_item.kind == TemplateItem::Kind::Box ? painter->drawRect(r) : painter->drawEllipse(r);
            break;
        // Every other kind is text: labels in their own colour, the rest in dark blue with the
        // text that designText gives them.
        default: {
            QFont font(m_item.fontFamily);
            font.setPointSizeF(m_item.fontSize);
            font.setBold(m_item.bold);
            font.setItalic(m_item.italic);
            font.setUnderline(m_item.underline);
            // The scene is in points: a font of n points is n units tall.
            font.setPixelSize(std::max(1, qRound(m_item.fontSize)));
            painter->setFont(font);
            painter->setPen(m_item.kind == TemplateItem::Kind::Label ? m_item.colour : QColor(0, 0, 160));
            // Text is aligned to the top; items that stretch wrap their words.
            painter->drawText(r, int(m_item.align | Qt::AlignTop) | (m_item.stretch ? Qt::TextWordWrap : 0),
                              DesignScene::designText(m_item));
            // A dotted grey outline shows the item's extent even when its text is short or empty.
            painter->setPen(QPen(QColor(160, 160, 160), 0, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
            break;
        }
        }
        if (isSelected()) {
            painter->setPen(QPen(QColor(0, 90, 200), 0, Qt::DashLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
            // The filled square marks where a press starts a resize rather than a move.
            painter->fillRect(QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)), QColor(0, 90, 200));
        }
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        const QPointF corner = rect().bottomRight();
        // A press within kHandle + 1 of the lower right corner on both axes resizes: for a 100 by
        // 20 rectangle, that is x above 94 and y above 14.
        m_resizing = event->pos().x() > corner.x() - kHandle - 1 && event->pos().y() > corner.y() - kHandle - 1;
        QGraphicsRectItem::mousePressEvent(event);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (!m_resizing) {
            QGraphicsRectItem::mouseMoveEvent(event);
            return;
        }
        // The base handler is skipped so the item does not move, and prepareGeometryChange must
        // come before the bounds change.
        prepareGeometryChange();
        // The lower right corner follows the pointer in item coordinates and never shrinks below 2
        // by 1.
        setRect(QRectF(QPointF(0, 0), QSizeF(std::max<qreal>(2, event->pos().x()), std::max<qreal>(1, event->pos().y()))));
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        QGraphicsRectItem::mouseReleaseEvent(event);
        m_resizing = false;
        // itemsReleased looks at all items, so one release covers every item dragged together.
        m_scene.itemsReleased();
    }
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        // Repaints so the dashed outline and handle appear or vanish with the selection.
        if (change == ItemSelectedHasChanged)
            update();
        return QGraphicsRectItem::itemChange(change, value);
    }

public:
    // Records the geometry that changed() compares against; show calls it right after placing each
    // item.
    void remember() { m_startRect = QRectF(pos(), rect().size()); }
    QRectF sceneRectNow() const { return QRectF(pos(), rect().size()); }
    // Compares position and size, so either a move or a resize counts.
    bool changed() const { return sceneRectNow() != m_startRect; }

private:
    DesignScene& m_scene;
    TemplateItem m_item;
    bool m_resizing = false;
    QRectF m_startRect;
};

DesignScene::DesignScene(QObject* parent)
    : QGraphicsScene(parent)
{
}

QString DesignScene::designText(const TemplateItem& item)
{
    // Indexed by the item's optionVar, in this order.
    static const char* const options[] = {QT_TR_NOOP("Company Name"), QT_TR_NOOP("Address Line 1"), QT_TR_NOOP("Address Line 2"),
                                          QT_TR_NOOP("Address Line 3"), QT_TR_NOOP("Telephone")};
    switch (item.kind) {
    case TemplateItem::Kind::Label: return item.text;
    case TemplateItem::Kind::Field: return item.column;
    case TemplateItem::Kind::Sum: return tr("Sum of %1").arg(item.column);
    // The placeholders are filled with 1 and 1, so the default reads "Page 1 of 1".
    case TemplateItem::Kind::PageNumber: return QString(item.text.isEmpty() ? tr("Page %1 of %2") : item.text).arg(1).arg(1);
    case TemplateItem::Kind::PrintDate: return tr("Print Date");
    case TemplateItem::Kind::OptionVariable:
        // Unnamed option variables show a generic caption before the chosen option.
        return (item.name.isEmpty() ? tr("OptionVariable") : item.name) + QStringLiteral(": ") + tr(options[int(item.optionVar)]);
    case TemplateItem::Kind::FilterMemo: return tr("Filter Memo");
    default: return {};
    }
}

void DesignScene::show(const CustomTemplate& report)
{
    // The selection is kept by band and item index, because clear deletes the items themselves.
    const QList<DesignRef> keep = selectedRefs();
    {
        // Nobody may look at the items while they go.
        const QSignalBlocker quiet(this);
        clear();
    }
    m_bandAreas.clear();
    // Band areas take the full printable width of the page.
    m_width = report.page.printableRect().width();
    qreal y = 0;
    for (int b = 0; b < report.bands.size(); ++b) {
        const TemplateBand& band = report.bands[b];
        auto* caption = addRect(QRectF(0, y, m_width, kCaptionHeight), Qt::NoPen, QColor(214, 224, 240));
        caption->setZValue(-1);
        auto* text = addSimpleText(bandCaption(band));
        QFont small = text->font();
        small.setPixelSize(9);
        text->setFont(small);
        text->setPos(3, y + 1);
        text->setBrush(QColor(40, 60, 100));
        y += kCaptionHeight;
        // Bands lower than 4 are drawn 4 tall. For example, bands of 50 and 30 give captions at
        // 0–13 and 63–76, and areas at 13–63 and 76–106.
        const QRectF area(0, y, m_width, std::max<qreal>(band.height, 4));
        auto* paper = addRect(area, QPen(QColor(200, 200, 200), 0), Qt::white);
        paper->setZValue(-1);
        // An index into m_bandAreas equals the band's index in report.bands, which bandAt and
        // itemsReleased rely on.
        m_bandAreas << area;
        for (int i = 0; i < band.items.size(); ++i) {
            auto* item = new DesignItem(*this, {b, i}, band.items[i], area.topLeft());
            addItem(item);
            item->remember();
            // An item whose band and index match a previously selected one is selected again.
            if (keep.contains(DesignRef{b, i}))
                item->setSelected(true);
        }
        y = area.bottom();
    }
    // Leaves a margin of 10 units around the page.
    setSceneRect(QRectF(-10, -10, m_width + 20, y + 20));
    // One notification after the rebuild stands for the selection changes hidden by the blocker.
    Q_EMIT selectionChanged();
}

QList<DesignRef> DesignScene::selectedRefs() const
{
    QList<DesignRef> refs;
    for (QGraphicsItem* item : selectedItems())
        if (auto* d = dynamic_cast<DesignItem*>(item))
            refs << d->ref();
    // Sorted by band, then by item index, so callers get the refs in template order whatever order
    // selectedItems returned.
    std::sort(refs.begin(), refs.end(), [](const DesignRef& a, const DesignRef& b) {
        return std::pair(a.band, a.item) < std::pair(b.band, b.item);
    });
    return refs;
}

void DesignScene::select(const QList<DesignRef>& refs)
{
    clearSelection();
    for (QGraphicsItem* item : items())
        if (auto* d = dynamic_cast<DesignItem*>(item); d && refs.contains(d->ref()))
            d->setSelected(true);
}

std::pair<int, QPointF> DesignScene::bandAt(QPointF scenePos) const
{
    for (int b = 0; b < m_bandAreas.size(); ++b) {
        const QRectF& area = m_bandAreas[b];
        // A band's zone includes its caption strip above it. With the example in show, y 5 is band
        // 0 at an offset of -8 within it, and y 110 is no band.
        if (scenePos.y() >= area.top() - kCaptionHeight && scenePos.y() < area.bottom())
            return {b, scenePos - area.topLeft()};
    }
    return {-1, {}};
}

void DesignScene::itemsReleased()
{
    QList<Move> moves;
    for (QGraphicsItem* item : items()) {
        auto* d = dynamic_cast<DesignItem*>(item);
        if (!d || !d->changed())
            continue;
        const QRectF now = d->sceneRectNow();
        // The band is chosen by the rectangle's centre; a centre outside every band keeps the item
        // in its old band.
        int band = bandAt(now.center()).first;
        if (band < 0)
            band = d->ref().band;
        // The rectangle is reported relative to the chosen band's top-left corner.
        moves.append({d->ref(), band, QRectF(now.topLeft() - m_bandAreas.value(band).topLeft(), now.size())});
    }
    if (!moves.isEmpty())
        Q_EMIT itemsChanged(moves);
}

void DesignScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // Only drags that carry a column name are taken.
    event->setAccepted(event->mimeData()->hasFormat(kColumnMime));
}

void DesignScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // A column can land only on a band, caption strip included.
    event->setAccepted(event->mimeData()->hasFormat(kColumnMime) && bandAt(event->scenePos()).first >= 0);
}

void DesignScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    const auto [band, position] = bandAt(event->scenePos());
    if (band < 0 || !event->mimeData()->hasFormat(kColumnMime))
        return;
    event->acceptProposedAction();
    // The payload is read as the column name in UTF-8; the position is relative to the band.
    Q_EMIT columnDropped(QString::fromUtf8(event->mimeData()->data(kColumnMime)), band, position);
}

void DesignScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The base handler runs first so that pressing an item still selects it and starts a drag; a
    // band click is reported for presses on items as well as on empty band area.
    QGraphicsScene::mousePressEvent(event);
    if (const int band = bandAt(event->scenePos()).first; band >= 0)
        Q_EMIT bandClicked(band);
}

} // namespace wg
