/*
 * Shows a table object's view in a Qt grid and keeps the grid's selection and the source's current
 * record in step. DatasetModel reads the view through its own opened copy, 100 rows per page, and
 * caches each row's bookmark, display texts and colours; the row of the record being edited or
 * inserted reads straight from the source's fields instead. GridDelegate builds an editor per
 * field type and writes changes back through DatasetModel::setData, marking refusals in the grid's
 * m_refused. DBGrid moves the selection to the source's record in followSource and moves the
 * source to a picked row in moveSource, posting a pending edit first; m_following keeps the two
 * from triggering each other. An optional second view over the same model and selection model lies
 * over the left edge to hold fixed columns.
 */
#include "dbgrid.h"

#include "dbcontrols.h"
#include "handover.h"
#include "platform/db/dialect.h"
#include "platform/dialogs/guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFont>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <numeric>

namespace wg::ui {

namespace {
// Rows read per page, both by reload and by each fetchMore: a view of 250 rows loads as 100, then
// 200, then 250, and the last short page sets m_atEnd.
constexpr int kPageRows = 100;
}

DatasetModel::DatasetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

DatasetModel::~DatasetModel() = default;

void DatasetModel::setSource(db::DataSource* source)
{
    m_source = source;
    reload();
}

void DatasetModel::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    reload();
}

void DatasetModel::reload()
{
    // Everything is cleared inside one model reset, so a former live row or inserted placeholder
    // row never survives a reload.
    beginResetModel();
    m_rows.clear();
    m_reader.reset();
    m_atEnd = true;
    m_liveRow = -1;
    m_inserted = false;
    // With no source, no table or an inactive table the model stays empty, and m_atEnd stays true
    // so canFetchMore answers false.
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    if (table && table->isActive()) {
        // The reader is a separate table given a copy of the view and opened, so paging moves only
        // its cursor and never the source's current record.
        m_reader = std::make_unique<db::Table>();
        table->copyViewTo(*m_reader);
        m_reader->open();
        m_atEnd = false;
        // m_rows was just cleared, so readPage starts with first().
        m_rows = readPage(kPageRows);
        // The edited record is looked for among the first page only; when it lies further on,
        // m_liveRow stays -1.
        if (table->state() == db::Table::State::Edit)
            m_liveRow = rowOf(table->bookmark());
    }
    endResetModel();
}

void DatasetModel::followState(int insertAt)
{
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    // Browse, or no usable table, rebuilds the rows from scratch, which also drops a placeholder
    // row left by an insert.
    if (!table || !table->isActive() || table->state() == db::Table::State::Browse) {
        reload();
        return;
    }
    if (table->state() == db::Table::State::Insert) {
        // stateChanged can arrive more than once during one insert; m_inserted keeps it to a
        // single placeholder row.
        if (m_inserted)
            return;
        // The row is kept within 0..size: with 5 rows, insertAt 9 gives 5 (appended) and -3 gives
        // 0.
        const int at = std::clamp(insertAt, 0, int(m_rows.size()));
        beginInsertRows({}, at, at);
        // The empty Row has no texts and a default bookmark; data() shows it from the live fields
        // because it is the live row.
        m_rows.insert(at, Row{});
        m_inserted = true;
        m_liveRow = at;
        endInsertRows();
        return;
    }
    const int before = m_liveRow;
    m_liveRow = rowOf(table->bookmark());
    // Both the row that stopped being live and the new live row are repainted; a -1 in either
    // place is skipped.
    for (int row : {before, m_liveRow})
        if (row >= 0 && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DatasetModel::liveChanged()
{
    if (m_liveRow >= 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(m_liveRow, 0), index(m_liveRow, int(m_columns.size()) - 1));
}

// The field comes from the source table, not the reader, so it always holds the source's current
// record; only the live row may use it for values.
db::Field* DatasetModel::fieldAt(int column) const
{
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    if (!table || !table->isActive() || column < 0 || column >= m_columns.size())
        return nullptr;
    return table->findField(m_columns[column].field);
}

bool DatasetModel::columnEditable(int column) const
{
    const db::Field* f = fieldAt(column);
    // Editable needs a field of Data kind that neither the column nor the field marks read-only,
    // and a type outside the four excluded below.
    if (!f || m_columns[column].readOnly || f->kind() != db::Field::Kind::Data || f->isReadOnly())
        return false;
    switch (f->type()) {
    case db::FieldType::Timestamp:
    case db::FieldType::AutoInc:
    case db::FieldType::Raw:
    case db::FieldType::Binary:
        return false;
    default:
        return true;
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Both the grid's editing switch and the column must allow it.
    if (index.isValid() && m_editable && columnEditable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the live row writes, because fieldAt gives the field of the source's current record,
    // which only that row shows.
    db::Field* f = role == Qt::EditRole && index.isValid() && index.row() == m_liveRow ? fieldAt(index.column()) : nullptr;
    if (!f || !f->table().isEditing() || !columnEditable(index.column()))
        return false;
    // guarded's answer is returned, so a refused value gives false, which the delegate records in
    // m_refused.
    return guarded([&] { f->setValue(value); });
}

QList<DatasetModel::Row> DatasetModel::readPage(int count)
{
    QList<Row> page;
    if (!m_reader || m_atEnd)
        return page;
    for (int i = 0; i < count; ++i) {
        // True only for the very first read after a reload; every later read continues with
        // next().
        if (m_rows.isEmpty() && page.isEmpty())
            m_reader->first();
        else
            m_reader->next();
        // Reaching the end stops the page early: asking 100 with 30 left returns 30 and sets
        // m_atEnd.
        if (m_reader->eof()) {
            m_atEnd = true;
            break;
        }
        Row row;
        row.bookmark = m_reader->bookmark();
        for (const GridColumn& column : m_columns) {
            const db::Field* f = m_reader->findField(column.field);
            row.texts << (f ? f->displayText() : QString());
            // The colour function runs while the reader sits on this row, so it judges this row's
            // record; a missing field gets empty text and default colours.
            row.colours << (f && m_cellColours ? m_cellColours(*m_reader, *f) : CellColours{});
        }
        page.append(row);
    }
    return page;
}

void DatasetModel::setCellColours(CellColourFunction function)
{
    m_cellColours = std::move(function);
    // Colours are cached per row when read, so rows already read have to be read again; an empty
    // model has nothing to recolour.
    if (!m_rows.isEmpty())
        reload();
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    // QList::value gives a default CellColours past the end, as for the placeholder row, which has
    // no colours.
    const CellColours& colours = row.colours.value(index.column());
    const db::Field* live = index.row() == m_liveRow ? fieldAt(index.column()) : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        // The live row shows the source field's text, so typed values appear before the record is
        // posted.
        return live ? live->displayText() : row.texts.value(index.column());
    case Qt::EditRole:
        return live ? live->value() : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[index.column()].alignment);
    case Qt::BackgroundRole:
        return colours.background ? QVariant(*colours.background) : QVariant();
    case Qt::ForegroundRole:
        return colours.foreground ? QVariant(*colours.foreground) : QVariant();
    case Qt::FontRole:
        if (colours.bold) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_columns.size())
        return {};
    // An empty caption falls back to the field name; "Net~Amount" shows on two header lines.
    QString caption = m_columns[section].caption.isEmpty() ? m_columns[section].field : m_columns[section].caption;
    return caption.replace(QLatin1Char('~'), QLatin1Char('\n'));
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_atEnd; }

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    const QList<Row> fresh = readPage(kPageRows);
    // A view that ends exactly at a page boundary yields an empty last page; no rows are inserted
    // then, since beginInsertRows would be given an empty range.
    if (fresh.isEmpty())
        return;
    const int before = int(m_rows.size());
    // With 100 rows and 100 fresh ones the new rows are 100 to 199.
    beginInsertRows({}, before, before + int(fresh.size()) - 1);
    m_rows << fresh;
    endInsertRows();
}

// Rows outside the model give a default bookmark; callers test it with isValid.
db::Bookmark DatasetModel::bookmarkAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row].bookmark : db::Bookmark{}; }

// A linear search over the rows read so far; a record not read yet, or an invalid bookmark, gives
// -1.
int DatasetModel::rowOf(const db::Bookmark& bookmark) const
{
    if (!bookmark.isValid())
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].bookmark == bookmark)
            return i;
    return -1;
}

// ---- cell editors ---------------------------------------------------------------------

// One editor per field type: a check box for logical fields, a line for the others
// (numbers checked as typed, times behind a mask, texts no longer than the field).
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DBGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    // A pick list wins over the field type; otherwise logical fields get a check box and the rest
    // a line edit fitted to their value kind.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const db::Field* f = m_grid->m_model->fieldAt(index.column());
        if (!f)
            return nullptr;
        QWidget* editor = nullptr;
        const GridColumn& column = m_grid->m_model->columns()[index.column()];
        if (!column.choices.isEmpty()) {
            auto* list = new QComboBox(parent);
            for (const auto& [text, value] : column.choices)
                list->addItem(text, value);
            editor = list;
        } else if (db::valueKind(f->type()) == db::ValueKind::Logical) {
            auto* box = new QCheckBox(parent);
            box->setAutoFillBackground(true);
            editor = box;
        } else {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            switch (db::valueKind(f->type())) {
            case db::ValueKind::Number:
                if (db::isIntegerType(f->type())) {
                    line->setValidator(new QIntValidator(line));
                } else {
                    auto* validator = new QDoubleValidator(line);
                    // The C locale keeps '.' as the decimal point whatever the system locale is.
                    validator->setLocale(QLocale::c());
                    line->setValidator(validator);
                }
                line->setAlignment(Qt::AlignRight);
                break;
            case db::ValueKind::Time:
                line->setInputMask(QStringLiteral("99:99;_"));
                break;
            case db::ValueKind::Text:
                // A size of 0 sets no limit, and Memo fields are never limited.
                if (f->size() > 0 && f->type() != db::FieldType::Memo)
                    line->setMaxLength(f->size());
                break;
            default:
                break;
            }
            editor = line;
        }
        // The grid keeps the editor so commitEditor can store it later; being a QPointer, it
        // empties once the editor is destroyed.
        m_grid->m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const db::Field* f = m_grid->m_model->fieldAt(index.column());
        if (!f)
            return;
        if (auto* box = qobject_cast<QCheckBox*>(editor)) {
            box->setChecked(f->asBoolean());
        } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
            int at = -1;
            // The loop does not stop at a match, so the last matching item wins; with none, -1
            // leaves no item current.
            for (int i = 0; i < list->count(); ++i)
                if (f->normalized(list->itemData(i)) == f->value())
                    at = i;
            list->setCurrentIndex(at);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->isModified()) {
            // Typing in progress is never overwritten by the record's own changes.
            line->setText(typedText(*f));
        }
    }

    // Nothing is written when the editor matches the field, so leaving a cell unchanged never
    // touches the record.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const db::Field* f = m_grid->m_model->fieldAt(index.column());
        if (!f)
            return;
        QVariant value;
        if (auto* box = qobject_cast<QCheckBox*>(editor)) {
            // A null field is written even when the box shows false, so it gets an explicit false.
            if (!f->isNull() && f->asBoolean() == box->isChecked())
                return;
            value = box->isChecked();
        } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
            if (list->currentIndex() < 0 || f->normalized(list->currentData()) == f->value())
                return;
            value = list->currentData();
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (!line->isModified())
                return;
            // A text that cannot be converted marks the refusal and keeps the line modified, so
            // the typing stays in the editor.
            if (!guarded([&] { value = typedValue(*f, line->text()); })) {
                m_grid->m_refused = true;
                return;
            }
            // Cleared once converted, so setEditorData may refill the line from the field's own
            // later changes.
            line->setModified(false);
        }
        if (!model->setData(index, value, Qt::EditRole))
            m_grid->m_refused = true;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    // Whole rows are selected, and the highlight would hide the warning colours of the
    // current record: only its current cell takes the highlight over a colour.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The current cell keeps its highlight even over a colour, so the user still sees where
        // the cursor is.
        if (option->state.testFlag(QStyle::State_Selected) && index.data(Qt::BackgroundRole).isValid()
            && index.column() != m_grid->currentIndex().column())
            option->state.setFlag(QStyle::State_Selected, false);
    }

private:
    DBGrid* m_grid;
};

// ---- the grid -----------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new DatasetModel(this))
{
    // Rows are picked singly and nothing is editable until setEditing turns triggers on.
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    // Every change of current row asks the source to move; followSource's own selection changes
    // are ignored through m_following.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { moveSource(current); });
    connect(this, &QTableView::doubleClicked, this, [this] { Q_EMIT recordDoubleClicked(); });
}

void DBGrid::setSource(db::DataSource* source)
{
    // The old source's signals and hand-over are removed first, so it no longer drives this grid.
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        if (m_source->dataSet())
            removeHandOver(*m_source->dataSet(), this);
    }
    m_source = source;
    m_model->setSource(source);
    if (source) {
        // A signal with a field only repaints the live row; a null field also moves the selection
        // to the source's record.
        connect(source, &db::DataSource::dataChanged, this, [this](db::Field* f) {
            m_model->liveChanged();
            if (!f)
                followSource();
        });
        connect(source, &db::DataSource::stateChanged, this, [this] {
            // An inserted record takes the place of the row it was inserted at.
            m_model->followState(std::max(0, currentIndex().row()));
            followSource();
        });
        if (source->dataSet())
            addHandOver(*source->dataSet(), this, [this] { return commitEditor(); });
        connect(source, &db::DataSource::viewChanged, this, [this] {
            m_model->reload();
            followSource();
        });
    }
    followSource();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        // A width of 0 fits the column to its contents.
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
        else
            resizeColumnToContents(i);
    }
    // Header lines are the most '~' marks in any caption plus one, at least 1: captions "Id" and
    // "Net~Amount~Tax" give 3, so the header is at least three font heights plus 8.
    const int lines = std::accumulate(columns.cbegin(), columns.cend(), 1, [](int most, const GridColumn& c) {
        return std::max<int>(most, int(c.caption.count(QLatin1Char('~'))) + 1);
    });
    horizontalHeader()->setMinimumHeight(fontMetrics().height() * lines + 8);
    updateFrozen();
    followSource();
}

void DBGrid::setFixedColumns(int count)
{
    // The first columns stay in view: a second view over the same rows lies over the
    // grid's left edge and scrolls with it vertically only.
    m_fixedColumns = count;
    // The overlay is built once; later calls only change the count.
    if (!m_frozen) {
        m_frozen = new QTableView(this);
        m_frozen->setModel(m_model);
        // Sharing the selection model keeps the selected and current rows the same in both views.
        m_frozen->setSelectionModel(selectionModel());
        // Without focus the overlay never takes keys or opens editors; all of that stays in the
        // grid.
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_frozen->setAlternatingRowColors(true);
        m_frozen->verticalHeader()->hide();
        m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setFrameShape(QFrame::NoFrame);
        // The grid's viewport goes under the overlay so the fixed columns paint on top.
        viewport()->stackUnder(m_frozen);
        // The scroll bars follow each other both ways; setValue with an unchanged value emits
        // nothing, so this does not loop.
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
        connect(m_frozen, &QTableView::doubleClicked, this, [this] { Q_EMIT recordDoubleClicked(); });
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateFrozen(); });
    }
    updateFrozen();
}

void DBGrid::updateFrozen()
{
    if (!m_frozen)
        return;
    // The overlay is as wide as the fixed columns: two fixed columns of 80 and 120 pixels give
    // 200; it is hidden while the count is 0.
    int width = 0;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        m_frozen->setColumnHidden(i, i >= m_fixedColumns);
        if (i < m_fixedColumns) {
            m_frozen->setColumnWidth(i, columnWidth(i));
            width += columnWidth(i);
        }
    }
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->setGeometry(frameWidth(), frameWidth(), width, viewport()->height() + horizontalHeader()->height());
    m_frozen->setVisible(m_fixedColumns > 0);
}

void DBGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateFrozen();
}

void DBGrid::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<db::Bookmark> DBGrid::selectedBookmarks() const
{
    QList<db::Bookmark> marks;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        marks << m_model->bookmarkAt(index.row());
    return marks;
}

void DBGrid::selectAllRows()
{
    // selectAll covers only loaded rows, so every remaining page is read first.
    while (m_model->canFetchMore({}))
        m_model->fetchMore({});
    selectAll();
}

void DBGrid::setEditing(bool on)
{
    m_editingEnabled = on;
    m_model->setEditable(on);
    // AnyKeyPressed lets typing into a cell start the edit.
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

bool DBGrid::commitEditor()
{
    // With no open editor there is nothing to store, which counts as success.
    if (!m_editor || state() != QAbstractItemView::EditingState)
        return true;
    // commitData reaches setModelData at once, and that sets m_refused on refusal, so the flag is
    // cleared first and read right after.
    m_refused = false;
    commitData(m_editor);
    return !m_refused;
}

bool DBGrid::startRecordEdit()
{
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    if (!table || !table->isActive())
        return false;
    if (table->isEditing())
        return true;
    if (table->isEmpty())
        return false;
    // onEdit takes precedence; without it the table enters edit only when the source's auto-edit
    // allows it.
    if (onEdit)
        guarded(onEdit);
    else if (m_source->autoEdit())
        guarded([&] { table->edit(); });
    // The answer is read from the table afterwards, so an edit that did not start answers false.
    return table->isEditing();
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Mirrors the checks QTableView makes, so the record enters edit only when an editor would
    // really open.
    const bool opens = m_editingEnabled && index.isValid() && state() != QAbstractItemView::EditingState
        && (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger))
        && (m_model->flags(index) & Qt::ItemIsEditable);
    // Even after the record enters edit, the cell must lie on the live row, since the editor reads
    // and writes the source's current record.
    if (opens && (!startRecordEdit() || index.row() != m_model->liveRow()))
        return false;
    return QTableView::edit(index, trigger, event);
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // An open editor takes Esc itself (its typing is dropped); the next one drops the
    // record's edit.
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    // With an editor open, Esc goes to the base view, which closes the editor; only after that
    // does Esc drop the record's edit.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && table && table->isActive()
        && table->isEditing()) {
        if (onCancel)
            guarded(onCancel);
        else
            guarded([&] { table->cancel(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::followSource()
{
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    if (!table || !table->isActive())
        return;
    // During an insert the placeholder row is selected; m_following keeps moveSource from moving
    // the source in answer.
    if (table->state() == db::Table::State::Insert) {
        m_following = true;
        if (m_model->liveRow() >= 0)
            selectionModel()->setCurrentIndex(m_model->index(m_model->liveRow(), std::max(0, currentIndex().column())),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_following = false;
        return;
    }
    if (table->isEmpty())
        return;
    const db::Bookmark mark = table->bookmark();
    int row = m_model->rowOf(mark);
    // Pages are read until the record turns up or the view ends.
    while (row < 0 && m_model->canFetchMore({})) {
        m_model->fetchMore({});
        row = m_model->rowOf(mark);
    }
    // A record still not found leads to reading the view again from its start and looking once
    // more in the first page.
    if (row < 0) {
        m_model->reload();
        row = m_model->rowOf(mark);
    }
    // Already on the row: in a grid of several picks the selection is the user's own, and
    // re-selecting the row would undo a Ctrl-Click that just toggled it.
    if (row >= 0 && row == currentIndex().row()
        && (selectionMode() == QAbstractItemView::ExtendedSelection || selectionModel()->isRowSelected(row)))
        return;
    m_following = true;
    if (row >= 0)
        selectionModel()->setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column())),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_following = false;
}

void DBGrid::moveSource(const QModelIndex& current)
{
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    // Nothing happens while the grid follows the source, or when the pick is the row already shown
    // live.
    if (m_following || !table || !table->isActive() || !current.isValid() || current.row() == m_model->liveRow())
        return;
    // The bookmark is taken before posting, because a post leaving edit makes stateChanged reload
    // the rows, and the row number could then point elsewhere.
    const db::Bookmark mark = m_model->bookmarkAt(current.row());
    if (table->isEditing()) {
        // Leaving the row posts its record; a refused post keeps it, and its row.
        guarded([&] {
            if (handOverPending(*table))
                table->checkBrowseMode();
        });
        // Still in edit means the post was refused; the selection goes back to the record's row.
        if (table->isEditing()) {
            followSource();
            return;
        }
    }
    // A default bookmark (the placeholder row) or the record already current needs no move.
    if (!mark.isValid() || mark == table->bookmark())
        return;
    try {
        table->gotoBookmark(mark);
    } catch (const std::exception&) {
        m_model->reload();
    }
}

} // namespace wg::ui
