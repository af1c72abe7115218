#include "dlgitems.h"

#include "datacore/rightchecks.h"
#include "access/login.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "platform/db/schema.h"
#include "platform/dialogs/dialogs.h"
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
#include <QScopeGuard>
#include <QVBoxLayout>

namespace wg {

namespace {
constexpr int kHelpContext = 1036;

struct KindInfo {
    const char* caption;
    const char* table;
    const char* index;
    const char* key; // added to the selection; none for customers and payment types
    QList<ui::GridColumn> columns;
};

const KindInfo& kindInfo(ItemKind kind)
{
    using C = ui::GridColumn;
    auto col = [](const char* field, const char* caption, int width = 0, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                  bool readOnly = false) {
        return C{QString::fromLatin1(field), QString::fromLatin1(caption), width, align, readOnly};
    };
    static const KindInfo kinds[] = {
        {"Categories", "CATEGORY", "PRIMARY", "Category", {col("Category", "Category", 70), col("Description", "Description", 200)}},
        {"Classes", "CLASS", "PRIMARY", "Class", {col("Class", "Class", 70), col("Description", "Description", 200)}},
        {"Types", "TYPES", "BYACFT_TYPE", "Acft_Type",
         {col("Acft_Type", "Type", 70), col("Manufacturer", "Manufacturer", 160), col("Model", "Model", 200),
          col("No_Engines", "Eng", 40, Qt::AlignRight | Qt::AlignVCenter)}},
        {"Airports", "AIRPORTS", "ByID", "ID",
         {col("ID", "ID", 60), col("Name", "Name", 200), col("City", "City", 140), col("State", "State", 100),
          col("Country", "Country", 120)}},
        {"Maintenance Actions", "ACTION", "PRIMARY", "Action", {col("Action", "Action", 70), col("Description", "Description", 200)}},
        {"GAMA Index", "GAMA", "INDEX", "Index",
         {col("Index", "Index", 90), col("Chapter", "Chapter", 220), col("Section", "Section", 220)}},
        {"Delay Codes", "DELAY", "PRIMARY", "Delay", {col("Delay", "Delay", 70), col("Description", "Description", 200)}},
        {"Customers", "CUSTOMERS", "CUSTOMER_NO", nullptr,
         {col("Customer_No", "Customer ID", 110, Qt::AlignLeft | Qt::AlignVCenter, true), col("Customer_Name", "Customer Name", 180), col("Contact", "Contact", 140),
          col("Phone_1", "Office", 100), col("Phone_2", "Home", 100), col("Billing", "Billing", 200)}},
        {"Payment Types", "PAYTYPE", "PRIMARY", nullptr, {col("PayType", "Payment Type", 160)}},
    };
    return kinds[int(kind)];
}

bool multiRecord(ItemKind kind) { return kind == ItemKind::Gama || kind == ItemKind::Customers || kind == ItemKind::PayTypes; }

bool locked(const db::Table& t)
{
    const db::Field* f = t.findField(QStringLiteral("Locked"));
    return f && f->asBoolean();
}
} // namespace

TdlgItems::TdlgItems(TdmOps& ops, ItemKind kind, bool selecting, bool allowEdit, const QString& items, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_kind(kind)
    , m_selecting(selecting)
    , m_allowEdit(allowEdit)
{
    const KindInfo& info = kindInfo(kind);
    setObjectName(QStringLiteral("dlgItems"));
    setWindowTitle(QString::fromLatin1(info.caption));

    m_table = std::make_unique<db::Table>(ops.adcOps(), QString::fromLatin1(info.table));
    m_table->setIndexName(QString::fromLatin1(info.index));
    m_table->events.beforeInsert.add(db::EventPhase::Window, [this](db::Table&) {
        if (!m_insertAllowed)
            throw db::SilentAbort();
    });
    m_table->events.beforeEdit.add(db::EventPhase::Window, [](db::Table& t) {
        if (locked(t)) {
            dialogs().beep();
            dialogs().message(MessageTone::Warning, QStringLiteral("Item cannot be edited."));
            throw db::SilentAbort();
        }
    });
    m_ops.wireStamps(*m_table);
    if (kind == ItemKind::Customers) {
        m_table->events.onPostError.add(db::EventPhase::Window, [](db::Table& t, const db::DbError& e) {
            if (e.code() != db::ErrorCode::DuplicateKey)
                return db::PostErrorAction::Fail;
            ShowError(QStringLiteral("Customer ID already in use."));
            t.cancel();
            return db::PostErrorAction::Abort;
        });
    }
    m_table->open();
    m_source = new db::DataSource(m_table.get(), this);
    m_source->setAutoEdit(false);
    ops.setItemsSource(m_source);
    connect(m_source, &db::DataSource::stateChanged, this, &TdlgItems::paintState);

    auto* layout = new QVBoxLayout(this);

    // The search panel, for the long lists only.
    auto* searchPanel = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchPanel);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(new QLabel(QStringLiteral("Search by..."), searchPanel));
    m_searchOrder = new QComboBox(searchPanel);
    m_searchOrder->setObjectName(QStringLiteral("cbxSearchOrder"));
    for (const db::IndexDef& index : db::schema::tableIndexes(*ops.adcOps(), QString::fromLatin1(info.table)))
        m_searchOrder->addItem(index.tag);
    m_searchOrder->setCurrentText(QString::fromLatin1(info.index));
    searchLayout->addWidget(m_searchOrder);
    searchLayout->addWidget(new QLabel(QStringLiteral("...for..."), searchPanel));
    m_search = new ui::IncrementalSearch(searchPanel);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setTable(m_table.get());
    m_search->setUpperCase(true);
    searchLayout->addWidget(m_search, 1);
    auto* enterHint = new QLabel(QStringLiteral("< Press [Enter] to select item"), searchPanel);
    enterHint->setVisible(selecting);
    searchLayout->addWidget(enterHint);
    searchPanel->setVisible(kind == ItemKind::Airports || kind == ItemKind::Types);
    layout->addWidget(searchPanel);
    connect(m_searchOrder, &QComboBox::currentTextChanged, this, [this](const QString& tag) {
        m_table->setIndexName(tag);
        m_search->clear();
        m_search->setFocus();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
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
    m_navigator->onInsert = [this] { insertItem(); };
    m_navigator->onEdit = [this] { editItem(); };
    m_navigator->onDelete = [this] { deleteItem(); };
    m_navigator->onPost = [this] { postItem(); };
    m_navigator->onCancel = [this] { cancelItem(); };
    m_navigator->setVisible(allowEdit);
    left->addWidget(m_navigator);
    m_grid = new ui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("grdItems"));
    m_grid->setCellColours([](db::Table& record, const db::Field&) {
        ui::CellColours colours;
        if (locked(record))
            colours.background = ui::readOnlyColour();
        return colours;
    });
    m_grid->setColumns(info.columns);
    m_grid->setSource(m_source);
    // Entries are typed into the grid; entering edit goes through the edit command (the
    // right, the lock), Esc on a record in edit through the cancel command.
    m_grid->setEditing(allowEdit);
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
    list->addWidget(new QLabel(QStringLiteral("Selected Items:"), selection));
    m_selected = new QListWidget(selection);
    m_selected->setObjectName(QStringLiteral("lstSelected"));
    m_selected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_selected->addItems(items.isEmpty() ? QStringList() : items.split(QLatin1Char(',')));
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
    box->button(QDialogButtonBox::Cancel)->setEnabled(selecting);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box->button(QDialogButtonBox::Help), &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(box);

    updateSelectionButtons();
    paintState();
    resize(selecting ? 820 : 640, 460);
    if (selecting)
        m_search->setFocus();
}

TdlgItems::~TdlgItems()
{
    m_ops.setItemsSource(nullptr);
}

QString TdlgItems::keyField() const
{
    const char* key = kindInfo(m_kind).key;
    return key ? QString::fromLatin1(key) : QString();
}

QString TdlgItems::itemString() const
{
    QStringList items;
    for (int i = 0; i < m_selected->count(); ++i)
        items << m_selected->item(i)->text();
    return items.join(QLatin1Char(','));
}

void TdlgItems::selectCurrent()
{
    if (keyField().isEmpty() || m_table->isEmpty())
        return;
    m_selected->addItem(m_table->field(keyField())->asString());
    m_selected->setCurrentRow(m_selected->count() - 1);
    m_grid->setFocus();
    updateSelectionButtons();
}

void TdlgItems::repeatSelected(int row)
{
    if (row < 0 || row >= m_selected->count())
        return;
    m_selected->addItem(m_selected->item(row)->text());
    updateSelectionButtons();
}

void TdlgItems::removeSelected()
{
    const QList<QListWidgetItem*> chosen = m_selected->selectedItems();
    if (chosen.isEmpty())
        return;
    int first = m_selected->count();
    for (QListWidgetItem* item : chosen)
        first = std::min(first, m_selected->row(item));
    qDeleteAll(chosen);
    if (m_selected->count() > 0)
        m_selected->setCurrentRow(std::min(first, m_selected->count() - 1));
    updateSelectionButtons();
}

void TdlgItems::clearSelection()
{
    m_selected->clear();
    updateSelectionButtons();
}

void TdlgItems::updateSelectionButtons()
{
    const bool any = m_selected->count() > 0;
    m_remove->setEnabled(any);
    m_clear->setEnabled(any);
}

void TdlgItems::insertItem()
{
    if (!CheckRight(m_ops, Right::LIOpn))
        return;
    if (m_kind == ItemKind::Customers) {
        const std::optional<QString> answer =
            dialogs().inputText(QStringLiteral("New Customer"), QStringLiteral("Enter unique Customer ID"));
        const QString id = answer ? answer->trimmed().toUpper() : QString();
        if (id.isEmpty())
            return;
        appendAllowed();
        m_table->field(QStringLiteral("Customer_No"))->setValue(id);
        m_table->post();
        if (m_table->state() == db::Table::State::Browse && !m_table->isEmpty())
            editItem();
        return;
    }
    appendAllowed();
    m_grid->setFocus();
}

void TdlgItems::appendAllowed()
{
    // The insert guard admits only appends made here, not the grid's own.
    m_insertAllowed = true;
    const auto refuseAgain = qScopeGuard([this] { m_insertAllowed = false; });
    m_table->append();
}

void TdlgItems::editItem()
{
    if (!CheckRight(m_ops, Right::LIOpn))
        return;
    try {
        if (EditWithRetry(*m_table, 2, true) && multiRecord(m_kind))
            m_ops.SetStickyEdit(*m_table, true);
    } catch (const db::SilentAbort&) {
        // a locked entry: already said
    }
}

void TdlgItems::deleteItem()
{
    if (!CheckRight(m_ops, Right::LIOpn) || m_table->isEmpty())
        return;
    if (locked(*m_table)) {
        dialogs().beep();
        dialogs().message(MessageTone::Warning, QStringLiteral("Item cannot be erased."));
        return;
    }
    if (ConfirmErase(QStringLiteral("the selected list item"), false))
        m_table->deleteRecord();
}

void TdlgItems::postItem()
{
    m_ops.SetStickyEdit(*m_table, false);
    m_table->post();
}

void TdlgItems::cancelItem()
{
    if (!ConfirmCancelChanges())
        return;
    m_ops.SetStickyEdit(*m_table, false);
    m_table->cancel();
}

void TdlgItems::paintState()
{
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, m_table->isEditing() ? QApplication::palette().color(QPalette::Base) : ui::browseColour());
    m_grid->setPalette(palette);
}

void TdlgItems::done(int result)
{
    m_ops.SetStickyEdit(*m_table, false);
    try {
        if (m_table->isEditing())
            m_table->post();
    } catch (const db::SilentAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    QDialog::done(result);
}

} // namespace wg
