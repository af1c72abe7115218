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
    bool readOnly = false; // shown, never typed into
    // A pick list: each text shown with the value it stores; nothing else can be entered.
    QList<std::pair<QString, QVariant>> choices = {};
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
// The record being edited or inserted shows from the source itself (the live row), so
// what is typed shows at once; an inserted record has a row of its own until posted.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    void setSource(db::DataSource* source);
    void setColumns(const QList<GridColumn>& columns);
    // Rows read before are read again in their colours.
    void setCellColours(CellColourFunction function);
    const QList<GridColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Stores a typed value into the live row's field; a refusal is told and answers false.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Whether fields may be typed into (the grid's editing switch).
    void setEditable(bool on) { m_editable = on; }
    // The source's field under a column; nullptr when the column names none.
    db::Field* fieldAt(int column) const;
    bool columnEditable(int column) const;

    db::Bookmark bookmarkAt(int row) const;
    int rowOf(const db::Bookmark& bookmark) const;
    int liveRow() const { return m_liveRow; }
    // Reads the view again from its start.
    void reload();
    // Follows the source into and out of edit and insert; insertAt is the row an
    // inserted record takes.
    void followState(int insertAt);
    // The live row's values changed.
    void liveChanged();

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
    bool m_editable = false;
    int m_liveRow = -1;
    bool m_inserted = false;
};

// The data-aware grid: the view of a source, its current record selected; picking a row
// moves the source there. Columns may stay fixed at the left.
// With editing on, typing into a cell (or F2, or a double click) opens an editor for its
// field type; the value is stored on leaving the cell and the record posted on leaving
// the row. Esc drops the cell's typing, then the record's edit. Refused values and posts
// are told through the dialogs service and the record stays in edit.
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
    // Selects every row of the view, the rows not read yet included.
    void selectAllRows();
    DatasetModel* datasetModel() const { return m_model; }

    void setEditing(bool on);
    bool isEditingEnabled() const { return m_editingEnabled; }
    // How the browsed record enters edit when typed into: the window's edit command
    // (its rights, locks and messages). Without it, the source's auto-edit decides.
    std::function<void()> onEdit;
    // Esc on a record in edit; without it the edit is cancelled.
    std::function<void()> onCancel;
    // Stores what the open cell editor holds; false when its field refused it.
    bool commitEditor();

Q_SIGNALS:
    void recordDoubleClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class GridDelegate;
    void updateFrozen();
    void followSource();
    void moveSource(const QModelIndex& current);
    bool startRecordEdit();

    DatasetModel* m_model;
    QPointer<db::DataSource> m_source;
    bool m_following = false;
    QTableView* m_frozen = nullptr;
    int m_fixedColumns = 0;
    bool m_editingEnabled = false;
    bool m_refused = false;
    QPointer<QWidget> m_editor;
};

} // namespace wg::ui
