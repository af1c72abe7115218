/*
 * Edits a copy of a QueryDesign through five tab pages: tables, printed fields, search criteria,
 * sort order and SQL. Each change goes through QueryBuilder or straight into m_design. showDesign
 * then redraws the pages from m_design, with m_showing set so that the widgets' own change signals
 * are ignored meanwhile. The search grid is the one page whose edits are not written at once, and
 * readSearchRows copies it back before anything that redraws it. Typed SQL replaces the pages;
 * accept checks that SQL, or else requires a table.
 */
#include "dlgquerybuilder.h"

#include "customquery.h"
#include "querybuilder.h"
#include "datacore/commonroutines.h"
#include "platform/db/dberror.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace wg {

namespace {
constexpr int kKeyRole = Qt::UserRole;
// Joins a table alias and a field name with a dot; the handlers split it back into two parts.
QString key(const QString& alias, const QString& field) { return alias + QLatin1Char('.') + field; }
} // namespace

TdlgQueryBuilder::TdlgQueryBuilder(const QueryDesign& design, const DataDictionary& dictionary, QWidget* parent)
    : QDialog(parent)
    , m_design(design)
    , m_dictionary(dictionary)
    , m_pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("dlgQueryBuilder"));
    setWindowTitle(tr("Query Builder"));
    m_pages->setObjectName(QStringLiteral("pgcQuery"));
    m_pages->addTab(buildTablesPage(), tr("Tables"));
    m_pages->addTab(buildFieldsPage(), tr("Fields"));
    m_pages->addTab(buildSearchPage(), tr("Search"));
    m_pages->addTab(buildSortPage(), tr("Sort"));
    m_pages->addTab(buildSqlPage(), tr("SQL"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgQueryBuilder::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgQueryBuilder::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    // Grid edits are saved before the pages are redrawn on a tab change. This handler is connected
    // after the field boxes' own, so those boxes are refilled first.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        readSearchRows();
        showDesign();
    });
    // First fill of the pages; the field boxes stay empty until the first tab change.
    showDesign();
    resize(680, 460);
}

QWidget* TdlgQueryBuilder::buildTablesPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);
    m_available = new QListWidget(page);
    m_available->setObjectName(QStringLiteral("lbxTables"));
    for (const DataDictionary::Table& t : m_dictionary.tables())
        m_available->addItem(t.alias);
    m_chosen = new QListWidget(page);
    m_chosen->setObjectName(QStringLiteral("lbxQueryTables"));
    auto* add = new QPushButton(tr("Add >"), page);
    add->setObjectName(QStringLiteral("btnAddTable"));
    auto* remove = new QPushButton(tr("< Remove"), page);
    remove->setObjectName(QStringLiteral("btnRemoveTable"));
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_available->currentItem())
            guarded([this] { addTable(m_available->currentItem()->text()); });
    });
    // A double-click adds the table just as the button would.
    connect(m_available, &QListWidget::itemDoubleClicked, add, &QPushButton::click);
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_chosen->currentItem())
            guarded([this] { removeTable(m_chosen->currentItem()->data(kKeyRole).toString()); });
    });
    auto* chosenLabel = new QLabel(tr("Tables of the report (the first leads; the others are joined to it)"), page);
    chosenLabel->setWordWrap(true);
    layout->addWidget(new QLabel(tr("Available tables"), page), 0, 0, Qt::AlignBottom);
    layout->addWidget(chosenLabel, 0, 2, Qt::AlignBottom);
    layout->addWidget(m_available, 1, 0, 3, 1);
    layout->addWidget(add, 1, 1);
    layout->addWidget(remove, 2, 1);
    layout->addWidget(m_chosen, 1, 2, 3, 1);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    return page;
}

QWidget* TdlgQueryBuilder::buildFieldsPage()
{
    m_fields = new QTreeWidget(this);
    m_fields->setObjectName(QStringLiteral("tvFields"));
    m_fields->setHeaderLabels({tr("Field"), tr("Type")});
    m_fields->header()->resizeSection(0, 300);
    connect(m_fields, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        // Ignores the ticks that showFieldTree sets and the table rows, which carry no key.
        if (m_showing || !item->parent())
            return;
        const QStringList parts = item->data(0, kKeyRole).toString().split(QLatin1Char('.'));
        setColumn(parts[0], parts[1], item->checkState(0) == Qt::Checked);
    });
    return m_fields;
}

QWidget* TdlgQueryBuilder::buildSearchPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_search = new QTableWidget(0, 4, page);
    m_search->setObjectName(QStringLiteral("grdSearch"));
    m_search->setHorizontalHeaderLabels({tr("Field"), tr("Operator"), tr("Value"), tr("Ask when run")});
    m_search->horizontalHeader()->setStretchLastSection(true);
    m_search->setColumnWidth(0, 180);
    m_search->setColumnWidth(1, 170);
    m_search->setColumnWidth(2, 160);
    auto* row = new QHBoxLayout;
    QComboBox* choice = fieldChoiceBox(page, "cbxSearchField");
    auto* add = new QPushButton(tr("Add Search Field"), page);
    add->setObjectName(QStringLiteral("btnAddSearch"));
    auto* remove = new QPushButton(tr("Remove"), page);
    connect(add, &QPushButton::clicked, this, [this, choice] {
        // Nothing is added while the box is empty, as it is until a tab change fills it.
        const QStringList parts = choice->currentData().toString().split(QLatin1Char('.'));
        if (parts.size() == 2)
            addCriterion(parts[0], parts[1]);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // Pending grid edits are saved first, so only the current row is lost.
        readSearchRows();
        if (m_search->currentRow() >= 0 && m_search->currentRow() < m_design.criteria.size())
            m_design.criteria.removeAt(m_search->currentRow());
        showDesign();
    });
    row->addWidget(choice, 1);
    row->addWidget(add);
    row->addWidget(remove);
    layout->addWidget(m_search, 1);
    layout->addLayout(row);
    layout->addWidget(new QLabel(tr("Text: % stands for any text. Lists and ranges: values separated by commas."), page));
    return page;
}

QWidget* TdlgQueryBuilder::buildSortPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_sort = new QListWidget(page);
    m_sort->setObjectName(QStringLiteral("lbxSort"));
    auto* row = new QHBoxLayout;
    QComboBox* choice = fieldChoiceBox(page, "cbxSortField");
    auto* descending = new QCheckBox(tr("Descending"), page);
    auto* add = new QPushButton(tr("Add"), page);
    add->setObjectName(QStringLiteral("btnAddSort"));
    auto* remove = new QPushButton(tr("Remove"), page);
    connect(add, &QPushButton::clicked, this, [this, choice, descending] {
        const QStringList parts = choice->currentData().toString().split(QLatin1Char('.'));
        if (parts.size() == 2)
            addSort(parts[0], parts[1], descending->isChecked());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_sort->currentRow() >= 0) {
            // List rows match m_design.order by index.
            m_design.order.removeAt(m_sort->currentRow());
            showDesign();
        }
    });
    row->addWidget(choice, 1);
    row->addWidget(descending);
    row->addWidget(add);
    row->addWidget(remove);
    layout->addWidget(m_sort, 1);
    layout->addLayout(row);
    return page;
}

QWidget* TdlgQueryBuilder::buildSqlPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_typed = new QCheckBox(tr("Type the SQL myself (the pages before no longer apply)"), page);
    m_typed->setObjectName(QStringLiteral("chkTypedSql"));
    m_sql = new QPlainTextEdit(page);
    m_sql->setObjectName(QStringLiteral("memSql"));
    m_sql->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
    connect(m_typed, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        // Ticking takes the SQL now shown, which is the generated one, as the typed SQL; unticking
        // clears it so the pages apply again and the SQL is generated afresh.
        setTypedSql(on ? m_sql->toPlainText() : QString());
    });
    connect(m_sql, &QPlainTextEdit::textChanged, this, [this] {
        // Typed SQL is kept in the design with each keystroke; the generated SQL, shown read-only,
        // is not.
        if (!m_showing && m_typed->isChecked())
            m_design.sql = m_sql->toPlainText();
    });
    layout->addWidget(m_typed);
    layout->addWidget(m_sql, 1);
    return page;
}

QComboBox* TdlgQueryBuilder::fieldChoiceBox(QWidget* page, const char* name)
{
    auto* box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(name));
    // Every field of the query's tables, by its friendly names, as the page comes up.
    connect(m_pages, &QTabWidget::currentChanged, box, [this, box] {
        box->clear();
        for (const QueryTable& t : m_design.tables)
            for (const DictionaryField& f : m_dictionary.fields(t.name))
                box->addItem(m_dictionary.tableAlias(t.name) + QStringLiteral(": ") + f.alias, key(t.alias, f.field));
    });
    return box;
}

void TdlgQueryBuilder::showFieldTree()
{
    m_fields->clear();
    for (const QueryTable& t : m_design.tables) {
        auto* tableItem = new QTreeWidgetItem(m_fields, {m_dictionary.tableAlias(t.name)});
        for (const DictionaryField& f : m_dictionary.fields(t.name)) {
            // Fields that are not selectable are left out of the tree.
            if (!f.selectable)
                continue;
            auto* item = new QTreeWidgetItem(tableItem, {f.alias, f.dataType});
            item->setData(0, kKeyRole, key(t.alias, f.field));
            // A field is ticked when the design already prints that column for that table alias.
            const bool printed = std::any_of(m_design.columns.cbegin(), m_design.columns.cend(), [&](const QueryColumn& c) {
                return c.tableAlias == t.alias && c.field == f.field;
            });
            item->setCheckState(0, printed ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_fields->expandAll();
}

void TdlgQueryBuilder::showDesign(bool fieldTree)
{
    m_showing = true;
    m_chosen->clear();
    for (const QueryTable& t : m_design.tables) {
        QString text = m_dictionary.tableAlias(t.name);
        // A table used under an alias other than its name shows that alias too.
        if (t.alias != t.name)
            text += QStringLiteral(" (%1)").arg(t.alias);
        auto* item = new QListWidgetItem(text, m_chosen);
        item->setData(kKeyRole, t.alias);
    }

    if (fieldTree)
        showFieldTree();

    // Rows made afresh: the operator boxes of the old ones go with them.
    m_search->setRowCount(0);
    m_search->setRowCount(int(m_design.criteria.size()));
    for (int row = 0; row < m_design.criteria.size(); ++row) {
        const SearchField& f = m_design.criteria[row];
        auto* name = new QTableWidgetItem(f.alias);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_search->setItem(row, 0, name);
        auto* op = new QComboBox(m_search);
        // Each operator box offers Equal through NotBlank, with the operator's value as item data;
        // readSearchRows reads that data, not the row index.
        for (int o = int(SearchOperator::Equal); o <= int(SearchOperator::NotBlank); ++o)
            op->addItem(SearchCriteria::OperatorText(SearchOperator(o)), o);
        op->setCurrentIndex(int(f.op));
        m_search->setCellWidget(row, 1, op);
        m_search->setItem(row, 2, new QTableWidgetItem(f.expression));
        auto* ask = new QTableWidgetItem;
        ask->setCheckState(f.autoSearch ? Qt::Checked : Qt::Unchecked);
        m_search->setItem(row, 3, ask);
    }

    m_sort->clear();
    for (const QuerySort& s : m_design.order) {
        // Sort entries show the dictionary's friendly name when the field is known, and the raw
        // field name otherwise.
        const auto known = m_dictionary.field(QueryBuilder(m_design, m_dictionary).tableOf(s.tableAlias), s.field);
        m_sort->addItem((known ? known->alias : s.field) + (s.descending ? tr(" (descending)") : QString()));
    }

    // Any non-blank SQL counts as typed and makes the text box editable.
    const bool typed = !m_design.sql.trimmed().isEmpty();
    m_typed->setChecked(typed);
    m_sql->setReadOnly(!typed);
    if (!typed) {
        try {
            // Generated SQL is shown for reference; a design that breaks a rule shows the rule's
            // message instead.
            m_sql->setPlainText(m_design.tables.isEmpty() ? QString() : CustomQuery::Build(m_design).sql);
        } catch (const db::RuleError& e) {
            m_sql->setPlainText(e.message());
        }
    } else if (m_sql->toPlainText() != m_design.sql) {
        m_sql->setPlainText(m_design.sql);
    }
    m_showing = false;
}

void TdlgQueryBuilder::readSearchRows()
{
    // Rows and criteria are matched by index, up to the shorter of the two.
    for (int row = 0; row < m_search->rowCount() && row < m_design.criteria.size(); ++row) {
        SearchField& f = m_design.criteria[row];
        if (auto* op = qobject_cast<QComboBox*>(m_search->cellWidget(row, 1)))
            f.op = SearchOperator(op->currentData().toInt());
        f.expression = m_search->item(row, 2) ? m_search->item(row, 2)->text() : QString();
        f.autoSearch = m_search->item(row, 3) && m_search->item(row, 3)->checkState() == Qt::Checked;
        // A value typed here is the criterion; an empty one leaves it for the search dialog.
        f.active = !f.expression.trimmed().isEmpty() || f.op == SearchOperator::Blank || f.op == SearchOperator::NotBlank;
        f.description.clear();
    }
}

void TdlgQueryBuilder::addTable(const QString& friendlyName)
{
    // Matches the friendly alias exactly or the table name in any case; an unknown name changes
    // nothing.
    for (const DataDictionary::Table& t : m_dictionary.tables())
        if (t.alias == friendlyName || t.name.compare(friendlyName, Qt::CaseInsensitive) == 0) {
            QueryBuilder(m_design, m_dictionary).addTable(t.name);
            showDesign();
            return;
        }
}

void TdlgQueryBuilder::removeTable(const QString& alias)
{
    QueryBuilder(m_design, m_dictionary).removeTable(alias);
    showDesign();
}

void TdlgQueryBuilder::setColumn(const QString& alias, const QString& field, bool printed)
{
    const auto isIt = [&](const QueryColumn& c) { return c.tableAlias == alias && c.field == field; };
    const bool there = std::any_of(m_design.columns.cbegin(), m_design.columns.cend(), isIt);
    // Ticking a column that is already printed adds no duplicate.
    if (printed && !there)
        QueryBuilder(m_design, m_dictionary).addColumn(alias, field);
    else if (!printed)
        m_design.columns.removeIf(isIt);
    // The tree is left as it is, so the item whose tick raised this call is not deleted under its
    // own signal.
    showDesign(false);
}

void TdlgQueryBuilder::addCriterion(const QString& alias, const QString& field)
{
    // Grid edits are saved first, because showDesign rebuilds the rows from m_design.
    readSearchRows();
    QueryBuilder(m_design, m_dictionary).addCriterion(alias, field);
    showDesign();
}

void TdlgQueryBuilder::addSort(const QString& alias, const QString& field, bool descending)
{
    QueryBuilder(m_design, m_dictionary).addSort(alias, field, descending);
    showDesign();
}

void TdlgQueryBuilder::setTypedSql(const QString& sql)
{
    m_design.sql = sql;
    showDesign();
}

void TdlgQueryBuilder::accept()
{
    // Grid edits count even when OK is pressed on the search page.
    readSearchRows();
    if (!m_design.sql.trimmed().isEmpty()) {
        // Typed SQL must pass RequireSelect; on failure the dialog stays open.
        if (!guarded([this] { CustomQuery::RequireSelect(m_design.sql); }))
            return;
    } else if (m_design.tables.isEmpty()) {
        ShowWarning(tr("Add at least one table."));
        return;
    }
    QDialog::accept();
}

} // namespace wg
