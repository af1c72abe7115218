#pragma once

#include "customtemplate.h"

#include <QGraphicsScene>

namespace wg {

// Where a designed item is: its band and its place in the band's list.
struct DesignRef {
    int band = -1;
    int item = -1;
    bool isValid() const { return band >= 0 && item >= 0; }
    friend bool operator==(const DesignRef&, const DesignRef&) = default;
};

// The page of a custom report as the designer draws it: each band under a caption strip,
// its items at their places, in points. Items are picked, dragged and resized with the mouse
// (the lower right corner resizes); what the user did is told, the template is the
// designer's to change.
class DesignScene : public QGraphicsScene {
    Q_OBJECT
public:
    static constexpr qreal kCaptionHeight = 13;
    static inline const QString kColumnMime = QStringLiteral("application/x-wingledger-column");

    explicit DesignScene(QObject* parent = nullptr);

    void show(const CustomTemplate& report);
    QList<DesignRef> selectedRefs() const;
    void select(const QList<DesignRef>& refs);
    // The band at a point of the scene, and the point within it.
    std::pair<int, QPointF> bandAt(QPointF scenePos) const;
    // The text an item shows while designed.
    static QString designText(const TemplateItem& item);

    // Where an item was dragged (possibly into another band) or how it was resized.
    struct Move {
        DesignRef ref;
        int band = -1;
        QRectF rect;
    };

Q_SIGNALS:
    // Items dragged together, or one resized.
    void itemsChanged(QList<wg::DesignScene::Move> moves);
    // A query column dropped on a band.
    void columnDropped(QString column, int band, QPointF position);
    void bandClicked(int band);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    friend class DesignItem;
    // Tells of every item the drag that ended moved or resized.
    void itemsReleased();

    QList<QRectF> m_bandAreas; // scene rectangles of the bands' printing areas
    qreal m_width = 0;
};

} // namespace wg
