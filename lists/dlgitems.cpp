/*
 * Shows one small code list in a grid and, when picking, a list of chosen keys beside it. Every
 * command from the buttons, navigator, grid and search goes to ItemListRules, which owns the table
 * and the selection; this window only redraws from it. The constructor builds a data source over
 * the rules' table and registers it with TdmOps, and the destructor clears that registration. Each
 * change to the selection is followed by showSelection, which rebuilds the list widget from the
 * rules, and each state change of the source repaints the grid. Every close, by a button or by
 * idle, passes through done, which asks the rules to finish first.
 */
#include "dlgitems.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "platform/db/schema.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/helpviewer.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace wg {

namespace {
// Help topic opened by the Help button.
constexpr int kHelpContext = 1036;
} // namespace

TdlgItems::TdlgItems(TdmOps& ops, ItemKind kind, bool selecting, bool allowEdit, const QString& items, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_selecting(selecting)
    , m_rules(std::make_unique<ItemListRules>(ops, kind))
{
    setObjectName(QStringLiteral("dlgItems"));
    setWindowTitle(m_rules->caption());
    // The incoming comma text becomes the starting selection before any widget reads it;
    // showSelection(-1) at the end of the constructor fills the list from it.
    m_rules->setItemString(items);
    db::Table* table = &m_rules->table();

    m_source = new db::DataSource(table, this);
    // Auto edit stays off so that a record only enters edit by way of editItem.
    m_source->setAutoEdit(false);
    // TdmOps holds this source for as long as the dialog lives; the destructor sets it back to
    // null.
    ops.setItemsSource(m_source);
    // Every state change of the source recolours the grid, so browse and edit look different.
    connect(m_source, &db::DataSource::stateChanged, this, &TdlgItems::paintState);

    auto* layout = new QVBoxLayout(this);

    // The search panel, for the long lists only.
    auto* searchPanel = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchPanel);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(new QLabel(tr("Search by..."), searchPanel));
    m_searchOrder = new QComboBox(searchPanel);
    m_searchOrder->setObjectName(QStringLiteral("cbxSearchOrder"));
    // The order box lists the tag of every index the table has, and starts on the index the rules
    // give for this kind.
    for (const db::IndexDef& index : db::schema::tableIndexes(*ops.adcOps(), m_rules->tableName()))
        m_searchOrder->addItem(index.tag);
    m_searchOrder->setCurrentText(m_rules->indexName());
    searchLayout->addWidget(m_searchOrder);
    searchLayout->addWidget(new QLabel(tr("...for..."), searchPanel));
    m_search = new ui::IncrementalSearch(searchPanel);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setTable(table);
    m_search->setUpperCase(true);
    searchLayout->addWidget(m_search, 1);
    auto* enterHint = new QLabel(tr("< Press [Enter] to select item"), searchPanel);
    enterHint->setVisible(selecting);
    searchLayout->addWidget(enterHint);
    // For other kinds the panel is still built, only hidden, so m_search and m_searchOrder are
    // never null.
    searchPanel->setVisible(kind == ItemKind::Airports || kind == ItemKind::Types);
    layout->addWidget(searchPanel);
    // Changing the order switches the table's index and empties the search box, because the typed
    // text was matched against the old key.
    connect(m_searchOrder, &QComboBox::currentTextChanged, this, [this, table](const QString& tag) {
        table->setIndexName(tag);
        m_search->clear();
        m_search->setFocus();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Enter adds the current record only when picking and when something was typed, then gives
        // focus back to the search box.
        if (!m_search->text().isEmpty() && m_selecting) {
            selectCurrent();
            m_search->setFocus();
        }
    });

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_navigator = new ui::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navItems"));
    m_navigator->setSource(m_source);
    m_navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                    ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                    ui::DBNavigator::Edit, ui::DBNavigator::Post, ui::DBNavigator::Cancel,
                                    ui::DBNavigator::Refresh});
    // The navigator's editing buttons run the same commands as the grid and go through the rules,
    // with their right and lock checks.
    m_navigator->onInsert = [this] { insertItem(); };
    m_navigator->onEdit = [this] { editItem(); };
    m_navigator->onDelete = [this] { deleteItem(); };
    m_navigator->onPost = [this] { postItem(); };
    m_navigator->onCancel = [this] { cancelItem(); };
    m_navigator->setVisible(allowEdit);
    left->addWidget(m_navigator);
    m_navigator->addRecordKeys(this);
    m_grid = new ui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("grdItems"));
    // Locked records are painted in the read-only colour, row by row, as the grid draws them.
    m_grid->setCellColours([](db::Table& record, const db::Field&) {
        ui::CellColours colours;
        if (ItemListRules::isLocked(record))
            colours.background = ui::readOnlyColour();
        return colours;
    });
    QList<ui::GridColumn> columns;
    // Columns come from the rules with translated captions; a right-aligned column such as the
    // engine count of types is aligned right, the rest left.
    for (const ItemColumn& c : m_rules->columns())
        columns << ui::GridColumn{c.field, c.caption, c.width,
                                  (c.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, c.readOnly};
    m_grid->setColumns(columns);
    m_grid->setSource(m_source);
    // Entries are typed into the grid; entering edit goes through the edit command (the
    // right, the lock), Esc on a record in edit through the cancel command.
    m_grid->setEditing(allowEdit);
    // When picking, only key presses start an edit, so a double click is left free to add the
    // record to the selection.
    if (selecting)
        m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->onEdit = [this] { editItem(); };
    m_grid->onCancel = [this] { cancelItem(); };
    left->addWidget(m_grid, 1);
    body->addLayout(left, 1);
    connect(m_grid, &ui::DBGrid::recordDoubleClicked, this, [this] {
        if (m_selecting)
            selectCurrent();
    });

    // The selection panel, when picking.
    auto* selection = new QWidget(this);
    auto* selectionLayout = new QHBoxLayout(selection);
    selectionLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QVBoxLayout;
    // ">" adds the current record, "<" removes the highlighted keys, and "<<" empties the
    // selection.
    m_add = new QPushButton(QStringLiteral(">"), selection);
    m_remove = new QPushButton(QStringLiteral("<"), selection);
    m_clear = new QPushButton(QStringLiteral("<<"), selection);
    for (QPushButton* b : {m_add, m_remove, m_clear}) {
        b->setFixedWidth(40);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    selectionLayout->addLayout(buttons);
    auto* list = new QVBoxLayout;
    list->addWidget(new QLabel(tr("Selected Items:"), selection));
    m_selected = new QListWidget(selection);
    m_selected->setObjectName(QStringLiteral("lstSelected"));
    m_selected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->addWidget(m_selected);
    selectionLayout->addLayout(list);
    selection->setVisible(selecting);
    body->addWidget(selection);
    layout->addLayout(body, 1);
    connect(m_add, &QPushButton::clicked, this, &TdlgItems::selectCurrent);
    connect(m_remove, &QPushButton::clicked, this, &TdlgItems::removeSelected);
    connect(m_clear, &QPushButton::clicked, this, &TdlgItems::clearSelection);
    connect(m_selected, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { repeatSelected(m_selected->row(item)); });
    connect(m_selected, &QListWidget::itemSelectionChanged, this, &TdlgItems::updateSelectionButtons);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // Cancel is enabled only when picking; every close still runs done, so a pending edit is
    // posted or reported before the window goes.
    box->button(QDialogButtonBox::Cancel)->setEnabled(selecting);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box->button(QDialogButtonBox::Help), &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(box);

    // No row is current at first; this call also sets whether remove and clear are enabled.
    showSelection(-1);
    paintState();
    // Picking needs the extra width for the selection panel.
    resize(selecting ? 820 : 640, 460);
    if (selecting)
        m_search->setFocus();
}

TdlgItems::~TdlgItems()
{
    m_ops.setItemsSource(nullptr);
}

QString TdlgItems::itemString() const { return m_rules->itemString(); }

void TdlgItems::showSelection(int current)
{
    m_selected->clear();
    m_selected->addItems(m_rules->selection());
    // Out-of-range rows, -1 included, leave no row current.
    if (current >= 0 && current < m_selected->count())
        m_selected->setCurrentRow(current);
    updateSelectionButtons();
}

void TdlgItems::selectCurrent()
{
    if (!m_rules->selectCurrent())
        return;
    // The new key was appended, so the last row becomes current; with three keys selected, row 2
    // is made current. Focus goes back to the grid for the next pick.
    showSelection(int(m_rules->selection().size()) - 1);
    m_grid->setFocus();
}

void TdlgItems::repeatSelected(int row)
{
    m_rules->repeatSelected(row);
    // The row that was current is kept current, since appending does not move existing rows.
    showSelection(m_selected->currentRow());
}

void TdlgItems::removeSelected()
{
    QList<int> rows;
    for (QListWidgetItem* item : m_selected->selectedItems())
        rows << m_selected->row(item);
    // With nothing highlighted there is nothing to remove, and the list is not rebuilt.
    if (rows.isEmpty())
        return;
    // The rules return the row to make current after removal, or -1 once the selection is empty.
    showSelection(m_rules->removeSelected(rows));
}

void TdlgItems::clearSelection()
{
    m_rules->clearSelection();
    showSelection(-1);
}

void TdlgItems::updateSelectionButtons()
{
    // Remove and clear are enabled only while the selection holds something.
    const bool any = m_selected->count() > 0;
    m_remove->setEnabled(any);
    m_clear->setEnabled(any);
}

void TdlgItems::insertItem()
{
    // Focus moves to the grid only when a record is really open for insert; a refused right, an
    // empty customer ID, or a customer already posted and reopened for edit leaves focus where it
    // is.
    if (m_rules->insertItem() && m_rules->table().state() == db::Table::State::Insert)
        m_grid->setFocus();
}

void TdlgItems::editItem() { m_rules->editItem(); }

void TdlgItems::deleteItem() { m_rules->deleteItem(); }

void TdlgItems::postItem() { m_rules->postItem(); }

void TdlgItems::cancelItem() { m_rules->cancelItem(); }

void TdlgItems::paintState()
{
    QPalette palette = m_grid->palette();
    // While the table edits, the grid gets the application's normal base colour; in browse it gets
    // the browse colour.
    palette.setColor(QPalette::Base, m_rules->table().isEditing() ? QApplication::palette().color(QPalette::Base)
                                                                 : ui::browseColour());
    m_grid->setPalette(palette);
}

void TdlgItems::done(int result)
{
    // If the rules could not post a pending edit, the dialog stays open so the entry can be
    // corrected or cancelled.
    if (!m_rules->finish())
        return;
    QDialog::done(result);
}

} // namespace wg
