/*
 * Implements dragging from the report list and dragging and dropping on the folder tree. The list
 * packs the ids of the dragged items (column 0, kIdRole) as a comma-separated list under its own
 * MIME type. The tree packs the id of its first dragged item under the folder type. It accepts
 * either type, only over an item and always as a copy, and passes the parsed report ids, the
 * dragged folder id and the target item's id to the dropped callback.
 */
#include "explorerviews.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace wg {

ReportListView::ReportListView(QWidget* parent)
    : QTreeWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

QMimeData* ReportListView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    QStringList ids;
    for (const QTreeWidgetItem* item : items)
        ids << QString::number(item->data(0, kIdRole).toInt());
    auto* data = new QMimeData;
    data->setData(kReportsMime, ids.join(QLatin1Char(',')).toLatin1());
    return data;
}

FolderTreeView::FolderTreeView(QWidget* parent)
    : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Accepted as copies: the views are read again from the data, and a move would have the
    // dragging view take away rows of its own.
    setDefaultDropAction(Qt::CopyAction);
}

// Only the first item is carried; an empty selection yields data with no format, which carriesOurs
// then rejects.
QMimeData* FolderTreeView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    auto* data = new QMimeData;
    if (!items.isEmpty())
        data->setData(kFolderMime, QByteArray::number(items[0]->data(0, kIdRole).toInt()));
    return data;
}

bool FolderTreeView::carriesOurs(const QMimeData* data) const
{
    return data && (data->hasFormat(ReportListView::kReportsMime) || data->hasFormat(kFolderMime));
}

void FolderTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (carriesOurs(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FolderTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // Refusing a hover over empty space means every accepted drop lands on an item, which
    // dropEvent relies on.
    if (carriesOurs(event->mimeData()) && itemAt(event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FolderTreeView::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* parent = itemAt(event->position().toPoint());
    // With no dropped callback set, nothing would act on the drop, so it is refused rather than
    // accepted silently.
    if (!parent || !carriesOurs(event->mimeData()) || !dropped) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QList<int> reports;
    // A folder-only drag has no report data, and splitting the empty bytes yields one empty piece;
    // skipping empty pieces leaves the list empty.
    for (const QByteArray& id : event->mimeData()->data(ReportListView::kReportsMime).split(','))
        if (!id.isEmpty())
            reports << id.toInt();
    const QMimeData* data = event->mimeData();
    // 0 means no folder was dragged.
    const int folder = data->hasFormat(kFolderMime) ? data->data(kFolderMime).toInt() : 0;
    dropped(reports, folder, parent->data(0, kIdRole).toInt());
}

} // namespace wg
