#pragma once

#include "platform/db/datasource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

namespace wg::ui {

struct GridColumn {
    QString field;
    QString caption; // "~" breaks the caption into lines
    int width = 0;   // pixels; 0 = fit
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Colours of one cell, decided by the window for the record the row shows.
struct CellColours {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    bool bold = false;
};
using CellColourFunction = std::function<CellColours(db::Table& record, const db::Field& field)>;

// The rows of a table object's view, read through a private copy of the view in pages
// as the grid scrolls, so the source's current record never moves while the grid reads.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    void setSource(db::DataSource* source);
    void setColumns(const QList<GridColumn>& columns);
    void setCellColours(CellColourFunction function) { m_cellColours = std::move(function); }
    const QList<GridColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    db::Bookmark bookmarkAt(int row) const;
    int rowOf(const db::Bookmark& bookmark) const;
    // Reads the view again from its start.
    void reload();

private:
    struct Row {
        db::Bookmark bookmark;
        QStringList texts;
        QList<CellColours> colours;
    };
    // The next rows of the view, at most count; m_atEnd once the view is read through.
    QList<Row> readPage(int count);

    QPointer<db::DataSource> m_source;
    std::unique_ptr<db::Table> m_reader;
    QList<GridColumn> m_columns;
    QList<Row> m_rows;
    CellColourFunction m_cellColours;
    bool m_atEnd = true;
};

// The data-aware grid: the view of a source, its current record selected; picking a row
// moves the source there. Columns may stay fixed at the left.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setSource(db::DataSource* source);
    void setColumns(const QList<GridColumn>& columns);
    void setCellColours(CellColourFunction function) { m_model->setCellColours(std::move(function)); }
    void setFixedColumns(int count);
    void setMultiSelect(bool on);
    QList<db::Bookmark> selectedBookmarks() const;
    DatasetModel* datasetModel() const { return m_model; }

Q_SIGNALS:
    void recordDoubleClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateFrozen();
    void followSource();
    void moveSource(const QModelIndex& current);

    DatasetModel* m_model;
    QPointer<db::DataSource> m_source;
    bool m_following = false;
    QTableView* m_frozen = nullptr;
    int m_fixedColumns = 0;
};

} // namespace wg::ui
