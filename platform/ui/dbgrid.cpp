#include "dbgrid.h"

#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <numeric>

namespace wg::ui {

namespace {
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
    beginResetModel();
    m_rows.clear();
    m_reader.reset();
    m_atEnd = true;
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    if (table && table->isActive()) {
        m_reader = std::make_unique<db::Table>();
        table->copyViewTo(*m_reader);
        m_reader->open();
        m_atEnd = false;
        m_rows = readPage(kPageRows);
    }
    endResetModel();
}

QList<DatasetModel::Row> DatasetModel::readPage(int count)
{
    QList<Row> page;
    if (!m_reader || m_atEnd)
        return page;
    for (int i = 0; i < count; ++i) {
        if (m_rows.isEmpty() && page.isEmpty())
            m_reader->first();
        else
            m_reader->next();
        if (m_reader->eof()) {
            m_atEnd = true;
            break;
        }
        Row row;
        row.bookmark = m_reader->bookmark();
        for (const GridColumn& column : m_columns) {
            const db::Field* f = m_reader->findField(column.field);
            row.texts << (f ? f->displayText() : QString());
            row.colours << (f && m_cellColours ? m_cellColours(*m_reader, *f) : CellColours{});
        }
        page.append(row);
    }
    return page;
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    const CellColours& colours = row.colours.value(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return row.texts.value(index.column());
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
    QString caption = m_columns[section].caption.isEmpty() ? m_columns[section].field : m_columns[section].caption;
    return caption.replace(QLatin1Char('~'), QLatin1Char('\n'));
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_atEnd; }

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    const QList<Row> fresh = readPage(kPageRows);
    if (fresh.isEmpty())
        return;
    const int before = int(m_rows.size());
    beginInsertRows({}, before, before + int(fresh.size()) - 1);
    m_rows << fresh;
    endInsertRows();
}

db::Bookmark DatasetModel::bookmarkAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row].bookmark : db::Bookmark{}; }

int DatasetModel::rowOf(const db::Bookmark& bookmark) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].bookmark == bookmark)
            return i;
    return -1;
}

// ---- the grid -----------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new DatasetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { moveSource(current); });
    connect(this, &QTableView::doubleClicked, this, [this] { Q_EMIT recordDoubleClicked(); });
}

void DBGrid::setSource(db::DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_model->setSource(source);
    if (source) {
        connect(source, &db::DataSource::dataChanged, this, [this](db::Field* f) {
            if (!f)
                followSource();
        });
        connect(source, &db::DataSource::stateChanged, this, [this] {
            if (m_source->dataSet()->state() == db::Table::State::Browse || !m_source->dataSet()->isActive())
                m_model->reload();
            followSource();
        });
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
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
        else
            resizeColumnToContents(i);
    }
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
    if (!m_frozen) {
        m_frozen = new QTableView(this);
        m_frozen->setModel(m_model);
        m_frozen->setSelectionModel(selectionModel());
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
        viewport()->stackUnder(m_frozen);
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

void DBGrid::followSource()
{
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    if (!table || !table->isActive() || table->isEmpty())
        return;
    const db::Bookmark mark = table->bookmark();
    int row = m_model->rowOf(mark);
    while (row < 0 && m_model->canFetchMore({})) {
        m_model->fetchMore({});
        row = m_model->rowOf(mark);
    }
    if (row < 0) {
        m_model->reload();
        row = m_model->rowOf(mark);
    }
    m_following = true;
    if (row >= 0)
        selectionModel()->setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column())),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_following = false;
}

void DBGrid::moveSource(const QModelIndex& current)
{
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    if (m_following || !table || !table->isActive() || !current.isValid())
        return;
    const db::Bookmark mark = m_model->bookmarkAt(current.row());
    if (!mark.isValid() || mark == table->bookmark())
        return;
    try {
        table->gotoBookmark(mark);
    } catch (const std::exception&) {
        m_model->reload();
    }
}

} // namespace wg::ui
