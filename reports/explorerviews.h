#pragma once

#include <QTreeWidget>
#include <functional>

namespace wg {

// The explorer's two views with drag and drop between them: reports from the list and
// folders from the tree are dropped onto a folder of the tree, which tells where.
class ReportListView : public QTreeWidget {
    Q_OBJECT
public:
    static inline const QString kReportsMime = QStringLiteral("application/x-wingledger-reports");
    static constexpr int kIdRole = Qt::UserRole;

    explicit ReportListView(QWidget* parent = nullptr);

protected:
    QStringList mimeTypes() const override { return {kReportsMime}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};

class FolderTreeView : public QTreeWidget {
    Q_OBJECT
public:
    static inline const QString kFolderMime = QStringLiteral("application/x-wingledger-folder");
    static constexpr int kIdRole = Qt::UserRole;

    explicit FolderTreeView(QWidget* parent = nullptr);

    // Reports (their ids) or a folder dropped onto the target folder.
    std::function<void(const QList<int>& reports, int folder, int target)> dropped;

protected:
    QStringList mimeTypes() const override { return {ReportListView::kReportsMime, kFolderMime}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    // Drops are handled here, onto folders only; the tree is read again from the data
    // afterwards, so the view's own moving of items is never wanted.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool carriesOurs(const QMimeData* data) const;
};

} // namespace wg
