/*
 * Provides a window that edits a custom report template: bands holding positioned items, plus the
 * query that feeds them. Every edit goes through change, which copies the template, applies the
 * edit and drops no-op edits. Otherwise change pushes the old template onto the undo list, clears
 * redo and redraws the scene, the Data list and the properties panel. The scene reports item
 * moves, column drops and band clicks through signals, and the moves and drops are queued. The
 * source either supplies its own columns and preview or leaves both to the template's query and
 * CustomReportRunner. m_saved holds the last saved XML, and done offers to save when the template
 * no longer writes the same bytes.
 */
#include "frmreportdesigner.h"

#include "customreportrunner.h"
#include "dlgautosearch.h"
#include "dlgquerybuilder.h"
#include "templatexml.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/db/dberror.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/clock.h"
#include "platform/report/reportpreview.h"
#include "platform/ui/helpviewer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace wg {

namespace {

constexpr int kHelpContext = 1015;

// The query's columns, dragged onto the bands by name.
class ColumnList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Carries only the first dragged item's column name, taken from its user data and encoded as
    // UTF-8. An empty drag yields data with no payload.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        auto* data = new QMimeData;
        if (!items.isEmpty())
            data->setData(DesignScene::kColumnMime, items[0]->data(Qt::UserRole).toString().toUtf8());
        return data;
    }
    QStringList mimeTypes() const override { return {DesignScene::kColumnMime}; }
};

// Sizes in the template's units: lines are 120 by 4, boxes and ellipses 60 by 30, filter memos 360
// by 12, and everything else 100 by 12.
QSizeF defaultSize(TemplateItem::Kind kind)
{
    switch (kind) {
    case TemplateItem::Kind::Line: return {120, 4};
    case TemplateItem::Kind::Box:
    case TemplateItem::Kind::Ellipse: return {60, 30};
    case TemplateItem::Kind::FilterMemo: return {360, 12};
    default: return {100, 12};
    }
}

} // namespace

namespace {
// A stored custom report: saved back into its folder, its data read by its query.
DesignSource storedReport(CustomReportStore& store, int itemId)
{
    // The save callback holds the store by reference, so the store must outlive the designer. The
    // last two members are left empty.
    return {TfrmReportDesigner::tr("Custom Report"), store.item(itemId).name, store.loadItem(itemId),
            [&store, itemId](const QByteArray& data) { store.updateTemplate(itemId, data); }, {}, {}};
}
} // namespace

TfrmReportDesigner::TfrmReportDesigner(TdmOps& ops, CustomReportStore& store, int itemId, const DataDictionary& dictionary,
                                       QWidget* parent)
    : TfrmReportDesigner(ops, storedReport(store, itemId), dictionary, parent)
{
}

TfrmReportDesigner::TfrmReportDesigner(TdmOps& ops, DesignSource source, const DataDictionary& dictionary, QWidget* parent)
    : QDialog(parent, Qt::Window)
    , m_ops(ops)
    , m_source(std::move(source))
    , m_dictionary(dictionary)
    , m_scene(new DesignScene(this))
    , m_view(new QGraphicsView(m_scene, this))
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    // The bytes as loaded are the baseline for isModified.
    m_saved = m_source.data;
    m_report = TemplateXml::Read(m_saved);
    setWindowTitle(m_source.caption + QStringLiteral(" - ") + m_source.name);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbDesigner"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buildToolbar(toolbar);
    layout->addWidget(toolbar);

    m_columns = new ColumnList(this);
    m_columns->setObjectName(QStringLiteral("lbxColumns"));
    m_columns->setDragEnabled(true);
    m_columns->setToolTip(tr("Drag a column onto a band to print it there."));
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 0, 0, 4);
    leftLayout->addWidget(new QLabel(tr("Data"), left));
    leftLayout->addWidget(m_columns, 1);
    m_view->setObjectName(QStringLiteral("gvPage"));
    m_view->setAcceptDrops(true);
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    m_view->setBackgroundBrush(QColor(150, 150, 150));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->scale(1.4, 1.4);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(m_view);
    splitter->addWidget(buildProperties());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 700, 230});
    layout->addWidget(splitter, 1);

    // Rebuilt after the mouse event that told of the change has finished with its item.
    connect(m_scene, &DesignScene::itemsChanged, this, &TfrmReportDesigner::itemsChanged, Qt::QueuedConnection);
    // Queued like the moves, and errors from placeColumn go through guarded, as the toolbar
    // actions do.
    connect(m_scene, &DesignScene::columnDropped, this, [this](const QString& column, int band, QPointF at) {
        guarded([&] { placeColumn(column, band, at); });
    }, Qt::QueuedConnection);
    connect(m_scene, &DesignScene::bandClicked, this, [this](int band) {
        // The clicked band receives new components and is the band whose height the band height
        // field edits.
        m_currentBand = band;
        showProperties();
    });
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TfrmReportDesigner::showProperties);
    showReport();
    resize(1120, 720);
}

TfrmReportDesigner::~TfrmReportDesigner()
{
    // The scene goes after this window's own members: its items must tell nobody.
    m_scene->disconnect(this);
    m_scene->blockSignals(true);
}

void TfrmReportDesigner::buildToolbar(QToolBar* toolbar)
{
    // Each action gets an object name so that action() can find it again; showReport enables
    // Query, Undo and Redo by those names.
    const auto add = [this, toolbar](const char* name, const QString& caption, QStyle::StandardPixmap icon, auto slot) {
        QAction* a = toolbar->addAction(style()->standardIcon(icon), caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { guarded([this, slot] { slot(); }); });
        return a;
    };
    add("actSave", tr("Save"), QStyle::SP_DialogSaveButton, [this] { save(); })->setShortcut(QKeySequence::Save);
    add("actPreview", tr("Preview"), QStyle::SP_FileDialogContentsView, [this] { previewReport(); });
    add("actQuery", tr("Query..."), QStyle::SP_FileDialogDetailedView, [this] { editQuery(); });
    toolbar->addSeparator();
    add("actUndo", tr("Undo"), QStyle::SP_ArrowBack, [this] { undo(); })->setShortcut(QKeySequence::Undo);
    add("actRedo", tr("Redo"), QStyle::SP_ArrowForward, [this] { redo(); })->setShortcut(QKeySequence::Redo);
    add("actDelete", tr("Delete"), QStyle::SP_TrashIcon, [this] { deleteSelected(); })->setShortcut(QKeySequence::Delete);
    toolbar->addSeparator();

    // Components: placed in the band last clicked, at its top left.
    auto* components = new QToolButton(toolbar);
    components->setObjectName(QStringLiteral("btnComponents"));
    components->setText(tr("Add Item"));
    components->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    components->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    components->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(components);
    const std::pair<TemplateItem::Kind, QString> kinds[] = {
        {TemplateItem::Kind::Label, tr("Label")},          {TemplateItem::Kind::Sum, tr("Sum")},
        {TemplateItem::Kind::PageNumber, tr("Page Number")}, {TemplateItem::Kind::PrintDate, tr("Print Date")},
        {TemplateItem::Kind::OptionVariable, tr("Option Variable")}, {TemplateItem::Kind::FilterMemo, tr("Filter Memo")},
        {TemplateItem::Kind::Line, tr("Line")},            {TemplateItem::Kind::Box, tr("Box")},
        {TemplateItem::Kind::Ellipse, tr("Ellipse")}};
    for (const auto& [kind, caption] : kinds)
        connect(menu->addAction(caption), &QAction::triggered, this, [this, kind = kind] {
            // Before any band is clicked, m_currentBand is negative and the item goes into band 0;
            // addItem refuses when there are no bands at all.
            guarded([&] { addItem(kind, std::max(0, m_currentBand), QPointF(4, 2)); });
        });
    components->setMenu(menu);
    toolbar->addWidget(components);

    auto* bands = new QToolButton(toolbar);
    bands->setObjectName(QStringLiteral("btnBands"));
    bands->setText(tr("Add Band"));
    bands->setIcon(style()->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton));
    bands->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bands->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(bands);
    connect(bandMenu->addAction(tr("Title")), &QAction::triggered, this, [this] { addBand(TemplateBand::Kind::Title); });
    connect(bandMenu->addAction(tr("Summary")), &QAction::triggered, this, [this] { addBand(TemplateBand::Kind::Summary); });
    // Groups on the column highlighted in the Data list, using its name rather than its caption.
    connect(bandMenu->addAction(tr("Group on the selected column...")), &QAction::triggered, this, [this] {
        if (m_columns->currentItem())
            addBand(TemplateBand::Kind::GroupHeader, m_columns->currentItem()->data(Qt::UserRole).toString());
        else
            ShowWarning(tr("Pick the column to group on in the Data list first."));
    });
    bands->setMenu(bandMenu);
    toolbar->addWidget(bands);
    toolbar->addSeparator();
    add("actAlignLeft", tr("Align Left"), QStyle::SP_ArrowLeft, [this] { alignSelected(Edge::Left); });
    add("actAlignTop", tr("Align Top"), QStyle::SP_ArrowUp, [this] { alignSelected(Edge::Top); });
    add("actAlignRight", tr("Align Right"), QStyle::SP_ArrowRight, [this] { alignSelected(Edge::Right); });
    toolbar->addSeparator();
    add("actHelp", tr("Help"), QStyle::SP_DialogHelpButton, [this] { ui::HelpViewer::show(kHelpContext, this); });
    add("actClose", tr("Close"), QStyle::SP_DialogCloseButton, [this] { close(); });
}

QWidget* TfrmReportDesigner::buildProperties()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->addWidget(new QLabel(tr("Properties"), panel));
    m_properties = new QStackedWidget(panel);
    auto* none = new QLabel(tr("Click an item to change it, or a band to change its height."), m_properties);
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignTop);
    // Page 0 of the stack is this hint and page 1 is the item form; the band height field sits
    // outside the stack, so it stays visible on both.
    m_properties->addWidget(none);
    auto* itemPage = new QWidget(m_properties);
    auto* form = new QFormLayout(itemPage);
    m_text = new QLineEdit(itemPage);
    m_text->setObjectName(QStringLiteral("edtText"));
    m_column = new QComboBox(itemPage);
    m_column->setObjectName(QStringLiteral("cbxColumn"));
    m_fontSize = new QDoubleSpinBox(itemPage);
    m_fontSize->setObjectName(QStringLiteral("edtFontSize"));
    m_fontSize->setRange(4, 72);
    m_fontSize->setDecimals(1);
    m_bold = new QCheckBox(tr("Bold"), itemPage);
    m_italic = new QCheckBox(tr("Italic"), itemPage);
    m_underline = new QCheckBox(tr("Underline"), itemPage);
    m_stretch = new QCheckBox(tr("Stretch with its text"), itemPage);
    m_bold->setObjectName(QStringLiteral("chkBold"));
    m_stretch->setObjectName(QStringLiteral("chkStretch"));
    m_align = new QComboBox(itemPage);
    m_align->setObjectName(QStringLiteral("cbxAlign"));
    m_align->addItems({tr("Left"), tr("Center"), tr("Right")});
    m_option = new QComboBox(itemPage);
    m_option->setObjectName(QStringLiteral("cbxVarType"));
    m_option->addItems({tr("Company Name"), tr("Address Line 1"), tr("Address Line 2"), tr("Address Line 3"), tr("Telephone")});
    form->addRow(tr("Text"), m_text);
    form->addRow(tr("Column"), m_column);
    form->addRow(tr("Company detail"), m_option);
    form->addRow(tr("Font size"), m_fontSize);
    form->addRow(QString(), m_bold);
    form->addRow(QString(), m_italic);
    form->addRow(QString(), m_underline);
    form->addRow(tr("Alignment"), m_align);
    form->addRow(QString(), m_stretch);
    m_properties->addWidget(itemPage);
    layout->addWidget(m_properties);
    auto* bandForm = new QFormLayout;
    m_bandHeight = new QDoubleSpinBox(panel);
    m_bandHeight->setObjectName(QStringLiteral("edtBandHeight"));
    m_bandHeight->setRange(0, 700);
    m_bandHeight->setSuffix(tr(" pt"));
    bandForm->addRow(tr("Band height"), m_bandHeight);
    layout->addLayout(bandForm);
    layout->addStretch(1);

    // Ignored while showProperties is filling the widgets. Otherwise the setter is applied to
    // every selected item inside a single change, so one edit of several items is one undo step.
    const auto edited = [this](const std::function<void(TemplateItem&)>& set) {
        if (m_showing)
            return;
        const QList<DesignRef> refs = m_scene->selectedRefs();
        if (refs.isEmpty())
            return;
        change([&](CustomTemplate& t) {
            for (const DesignRef& r : refs)
                set(t.bands[r.band].items[r.item]);
        });
    };
    connect(m_text, &QLineEdit::editingFinished, this, [this, edited] { edited([this](TemplateItem& i) { i.text = m_text->text(); }); });
    connect(m_column, &QComboBox::activated, this, [this, edited] { edited([this](TemplateItem& i) { i.column = m_column->currentText(); }); });
    connect(m_fontSize, &QDoubleSpinBox::editingFinished, this, [this, edited] { edited([this](TemplateItem& i) { i.fontSize = m_fontSize->value(); }); });
    connect(m_bold, &QCheckBox::clicked, this, [this, edited](bool on) { edited([on](TemplateItem& i) { i.bold = on; }); });
    connect(m_italic, &QCheckBox::clicked, this, [this, edited](bool on) { edited([on](TemplateItem& i) { i.italic = on; }); });
    connect(m_underline, &QCheckBox::clicked, this, [this, edited](bool on) { edited([on](TemplateItem& i) { i.underline = on; }); });
    connect(m_stretch, &QCheckBox::clicked, this, [this, edited](bool on) { edited([on](TemplateItem& i) { i.stretch = on; }); });
    connect(m_align, &QComboBox::activated, this, [this, edited](int index) {
        const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        edited([&](TemplateItem& i) { i.align = aligns[index]; });
    });
    connect(m_option, &QComboBox::activated, this, [this, edited](int index) {
        // The combo entries are cast straight to OptionVar, so their order must match that enum.
        edited([index](TemplateItem& i) { i.optionVar = TemplateItem::OptionVar(index); });
    });
    connect(m_bandHeight, &QDoubleSpinBox::editingFinished, this, [this] {
        // Checked against the bounds, because the clicked band can be gone after an undo or a band
        // change.
        if (m_showing || m_currentBand < 0 || m_currentBand >= m_report.bands.size())
            return;
        const qreal height = m_bandHeight->value();
        change([&](CustomTemplate& t) { t.bands[m_currentBand].height = height; });
    });
    return panel;
}

QAction* TfrmReportDesigner::action(const char* name) const
{
    // Null when no action carries that name.
    return findChild<QAction*>(QString::fromLatin1(name));
}

report::ReportPreview* TfrmReportDesigner::preview() const
{
    // The preview only while it is open and visible; otherwise null.
    return m_preview && m_preview->isVisible() ? m_preview.data() : nullptr;
}

bool TfrmReportDesigner::isModified() const
{
    // Writes the whole template on each call and compares bytes with the last saved data.
    return TemplateXml::Write(m_report) != m_saved;
}

void TfrmReportDesigner::change(const std::function<void(CustomTemplate&)>& edit)
{
    CustomTemplate changed = m_report;
    edit(changed);
    // An edit that changes nothing adds no undo step and causes no redraw.
    if (changed == m_report)
        return;
    m_undo << m_report;
    // A new edit ends the redo history.
    m_redo.clear();
    m_report = std::move(changed);
    showReport();
}

QList<std::pair<QString, QString>> TfrmReportDesigner::columns() const
{
    // For a template-backed source, each query column is captioned with the dictionary alias of
    // its field, found through the table whose alias matches. A column with no dictionary entry
    // keeps its own name, and when several tables match, the last one found wins.
    if (m_source.suppliesData())
        return m_source.columns;
    QList<std::pair<QString, QString>> all;
    for (const QueryColumn& c : m_report.query.columns) {
        QString caption = c.name;
        for (const QueryTable& t : m_report.query.tables)
            if (t.alias == c.tableAlias)
                if (const auto known = m_dictionary.field(t.name, c.field))
                    caption = known->alias;
        all.append({c.name, caption});
    }
    return all;
}

void TfrmReportDesigner::showReport()
{
    // Rebuilds the scene and the Data list from the current template, so any earlier item pointers
    // or indexes are stale afterwards.
    m_scene->show(m_report);
    m_columns->clear();
    for (const auto& [name, caption] : columns()) {
        auto* item = new QListWidgetItem(caption, m_columns);
        item->setData(Qt::UserRole, name);
        item->setToolTip(name);
    }
    action("actQuery")->setEnabled(!m_source.suppliesData());
    action("actUndo")->setEnabled(!m_undo.isEmpty());
    action("actRedo")->setEnabled(!m_redo.isEmpty());
    showProperties();
}

TemplateItem* TfrmReportDesigner::selectedItem()
{
    const QList<DesignRef> refs = m_scene->selectedRefs();
    // Only the first selected reference counts, after a bounds check against the current template.
    // The returned pointer lasts only until the next change, undo or redo.
    if (refs.isEmpty() || refs[0].band >= m_report.bands.size() || refs[0].item >= m_report.bands[refs[0].band].items.size())
        return nullptr;
    return &m_report.bands[refs[0].band].items[refs[0].item];
}

void TfrmReportDesigner::showProperties()
{
    // Keeps the widgets' own signals from turning the refill into an edit.
    m_showing = true;
    const TemplateItem* item = selectedItem();
    if (item)
        m_currentBand = m_scene->selectedRefs()[0].band;
    m_properties->setCurrentIndex(item ? 1 : 0);
    if (item) {
        m_text->setText(item->text);
        m_text->setEnabled(item->kind == TemplateItem::Kind::Label || item->kind == TemplateItem::Kind::PageNumber);
        m_column->clear();
        for (const auto& column : columns())
            m_column->addItem(column.first);
        m_column->setCurrentText(item->column);
        m_column->setEnabled(item->kind == TemplateItem::Kind::Field || item->kind == TemplateItem::Kind::Sum);
        m_option->setCurrentIndex(int(item->optionVar));
        m_option->setEnabled(item->kind == TemplateItem::Kind::OptionVariable);
        m_fontSize->setValue(item->fontSize);
        m_bold->setChecked(item->bold);
        m_italic->setChecked(item->italic);
        m_underline->setChecked(item->underline);
        m_stretch->setChecked(item->stretch);
        // Center maps to 1 and right to 2; anything else shows as left.
        m_align->setCurrentIndex(item->align & Qt::AlignHCenter ? 1 : item->align & Qt::AlignRight ? 2 : 0);
    }
    const bool band = m_currentBand >= 0 && m_currentBand < m_report.bands.size();
    m_bandHeight->setEnabled(band);
    m_bandHeight->setValue(band ? m_report.bands[m_currentBand].height : 0);
    m_showing = false;
}

void TfrmReportDesigner::itemsChanged(const QList<DesignScene::Move>& moves)
{
    QList<DesignRef> moved;
    change([&](CustomTemplate& t) {
        QList<std::pair<int, TemplateItem>> leaving;
        QList<DesignRef> gone;
        for (const DesignScene::Move& m : moves) {
            // Moves whose band or item no longer exists are skipped.
            if (m.ref.band >= t.bands.size() || m.ref.item >= t.bands[m.ref.band].items.size() || m.band >= t.bands.size())
                continue;
            TemplateItem& item = t.bands[m.ref.band].items[m.ref.item];
            // Negative positions are clamped to the band's top left.
            item.rect = QRectF(QPointF(std::max<qreal>(0, m.rect.x()), std::max<qreal>(0, m.rect.y())), m.rect.size());
            if (m.band == m.ref.band) {
                moved << m.ref;
            } else {
                // An item dropped on another band is copied, removed from its old band below and
                // appended to the new one, and its new index is recorded for the reselection.
                leaving.append({m.band, item});
                gone << m.ref;
            }
        }
        // Out of their bands from the last, so the places of the others stay right.
        std::sort(gone.begin(), gone.end(), [](const DesignRef& a, const DesignRef& b) {
            return std::pair(a.band, a.item) > std::pair(b.band, b.item);
        });
        for (const DesignRef& r : gone)
            t.bands[r.band].items.removeAt(r.item);
        for (const auto& [band, item] : leaving) {
            t.bands[band].items << item;
            moved << DesignRef{band, int(t.bands[band].items.size()) - 1};
        }
    });
    // Reselects the moved items by their places in the new template.
    m_scene->select(moved);
}

void TfrmReportDesigner::addItem(TemplateItem::Kind kind, int band, QPointF position)
{
    if (band < 0 || band >= m_report.bands.size())
        throw db::RuleError(tr("Click the band the item goes into first."));
    TemplateItem item;
    item.kind = kind;
    item.rect = QRectF(position, defaultSize(kind));
    if (kind == TemplateItem::Kind::Label)
        item.text = tr("Label");
    if (kind == TemplateItem::Kind::OptionVariable)
        item.name = QStringLiteral("OptionVariable%1").arg(m_report.bands[band].items.size() + 1);
    if (const auto all = columns(); kind == TemplateItem::Kind::Sum && !all.isEmpty())
        item.column = all.last().first;
    if (kind == TemplateItem::Kind::Sum && item.column.isEmpty())
        throw db::RuleError(tr("Add the column to be summed to the query first."));
    change([&](CustomTemplate& t) { t.bands[band].items << item; });
    // The new item is the last of its band, because an added item always makes change record the
    // edit.
    m_scene->select({{band, int(m_report.bands[band].items.size()) - 1}});
}

void TfrmReportDesigner::placeColumn(const QString& column, int band, QPointF position)
{
    // Drops outside any band and names that are not among the current columns are ignored without
    // a message.
    if (band < 0 || band >= m_report.bands.size())
        return;
    const QList<std::pair<QString, QString>> all = columns();
    const auto c = std::find_if(all.cbegin(), all.cend(), [&](const auto& known) { return known.first == column; });
    if (c == all.cend())
        return;
    const QString caption = c->second;
    TemplateItem field;
    field.kind = TemplateItem::Kind::Field;
    field.column = column;
    field.rect = QRectF(QPointF(std::max<qreal>(0, position.x()), std::max<qreal>(0, position.y())), QSizeF(100, 12));
    change([&](CustomTemplate& t) {
        t.bands[band].items << field;
        // A column in the detail band gets its caption at the foot of the page header.
        TemplateBand* header = t.band(TemplateBand::Kind::PageHeader);
        if (t.bands[band].kind == TemplateBand::Kind::Detail && header) {
            TemplateItem label;
            label.text = caption;
            label.bold = true;
            // The caption sits at the header's height minus 13, clamped to 0, so a 30-high header
            // puts it at 17, level with the field's x and width.
            label.rect = QRectF(field.rect.x(), std::max<qreal>(0, header->height - 13), field.rect.width(), 12);
            header->items << label;
        }
    });
    m_scene->select({{band, int(m_report.bands[band].items.size()) - 1}});
}

void TfrmReportDesigner::deleteSelected()
{
    QList<DesignRef> refs = m_scene->selectedRefs();
    if (refs.isEmpty())
        return;
    change([&](CustomTemplate& t) {
        // From the last, so the places of the others stay right.
        for (auto it = refs.crbegin(); it != refs.crend(); ++it)
            t.bands[it->band].items.removeAt(it->item);
    });
}

void TfrmReportDesigner::alignSelected(Edge edge)
{
    const QList<DesignRef> refs = m_scene->selectedRefs();
    // The first selected item is the reference the others are moved to, so at least two are
    // needed.
    if (refs.size() < 2)
        return;
    const QRectF first = m_report.bands[refs[0].band].items[refs[0].item].rect;
    change([&](CustomTemplate& t) {
        for (const DesignRef& r : refs.mid(1)) {
            QRectF& rect = t.bands[r.band].items[r.item].rect;
            switch (edge) {
            case Edge::Left: rect.moveLeft(first.left()); break;
            case Edge::Top: rect.moveTop(first.top()); break;
            case Edge::Right: rect.moveRight(first.right()); break;
            case Edge::Bottom: rect.moveBottom(first.bottom()); break;
            }
        }
    });
    m_scene->select(refs);
}

void TfrmReportDesigner::addBand(TemplateBand::Kind kind, const QString& groupColumn)
{
    change([&](CustomTemplate& t) {
        const auto indexOf = [&t](TemplateBand::Kind k) {
            for (int i = 0; i < t.bands.size(); ++i)
                if (t.bands[i].kind == k)
                    return i;
            return -1;
        };
        if (kind == TemplateBand::Kind::GroupHeader) {
            // Around the detail band, outside the groups already there.
            const int detail = std::max(0, indexOf(TemplateBand::Kind::Detail));
            int before = detail;
            while (before > 0 && t.bands[before - 1].kind == TemplateBand::Kind::GroupHeader)
                --before;
            int after = detail + 1;
            while (after < t.bands.size() && t.bands[after].kind == TemplateBand::Kind::GroupFooter)
                ++after;
            // The footer is inserted first because its index lies after the header's, so inserting
            // it does not move the header's place. For the bands page header, detail and page
            // footer, this gives page header, group header, detail, group footer, page footer,
            // with the new group outside any existing groups.
            t.bands.insert(after, TemplateBand{TemplateBand::Kind::GroupFooter, 14, groupColumn, {}});
            t.bands.insert(before, TemplateBand{TemplateBand::Kind::GroupHeader, 18, groupColumn, {}});
            return;
        }
        // A title or summary is added only once.
        if (indexOf(kind) >= 0)
            return;
        if (kind == TemplateBand::Kind::Title)
            t.bands.prepend(TemplateBand{kind, 40, {}, {}});
        else {
            const int footer = indexOf(TemplateBand::Kind::PageFooter);
            // Placed just above the page footer, or at the end when there is none.
            t.bands.insert(footer < 0 ? t.bands.size() : footer, TemplateBand{kind, 30, {}, {}});
        }
    });
}

bool TfrmReportDesigner::editQuery()
{
    TdlgQueryBuilder builder(m_report.query, m_dictionary, this);
    // A cancelled builder leaves the template unchanged; an accepted one replaces the query as one
    // undo step.
    if (builder.exec() != QDialog::Accepted)
        return false;
    const QueryDesign design = builder.design();
    change([&](CustomTemplate& t) { t.query = design; });
    return true;
}

bool TfrmReportDesigner::save()
{
    if (!CheckRight(m_ops, Right::CRMod))
        return false;
    BusyCursor busy;
    dialogs().showWorking(tr("Custom Report Explorer"), tr("Saving template..."), false, Dialogs::Animation::None, false);
    // The working message is hidden even if writing or saving fails.
    const auto hide = qScopeGuard([] { dialogs().hideWorking(); });
    const QByteArray data = TemplateXml::Write(m_report);
    m_source.save(data);
    // The baseline moves only after the source has saved, so a failed save still counts as
    // modified.
    m_saved = data;
    return true;
}

void TfrmReportDesigner::previewReport()
{
    // The values asked for at each run narrow this run only.
    CustomTemplate run = m_report;
    // The search values are asked only for template-backed sources; cancelling the question ends
    // the preview.
    if (!m_source.suppliesData() && !TmyAutoSearchDialog::AskSearchValues(run.query, ItemListPicker(m_ops), this))
        return;
    std::shared_ptr<report::Document> document;
    {
        BusyCursor busy;
        document = m_source.suppliesData() ? m_source.preview(run)
                                           : CustomReportRunner::Run(*m_ops.adcOps(), run, os::Clock::nowLocal().date());
    }
    // No document means nothing to show.
    if (!document)
        return;
    m_preview = new report::ReportPreview(document, this);
    m_preview->setWindowFlag(Qt::Window);
    // Blocks the rest of the application while it is open and is deleted when closed.
    m_preview->setWindowModality(Qt::ApplicationModal);
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    m_preview->showMaximized();
}

void TfrmReportDesigner::undo()
{
    if (m_undo.isEmpty())
        return;
    // The current template moves onto the other list, so undo and redo mirror each other.
    m_redo << m_report;
    m_report = m_undo.takeLast();
    showReport();
}

void TfrmReportDesigner::redo()
{
    if (m_redo.isEmpty())
        return;
    m_undo << m_report;
    m_report = m_redo.takeLast();
    showReport();
}

void TfrmReportDesigner::done(int result)
{
    if (preview())
        m_preview->close();
    // A failed save keeps the window open; answering no closes it and drops the changes.
    if (isModified() && dialogs().askYesNo(MessageTone::Question, tr("Save the changes to %1?").arg(m_source.name)))
        if (!guarded([this] { save(); }))
            return;
    QDialog::done(result);
}

// With a preview open, only the preview is closed and the designer stays. Otherwise the qualified
// QDialog::done skips this class's done, so there is no save question and unsaved changes are
// dropped.
void TfrmReportDesigner::CloseForIdle()
{
    if (preview())
        m_preview->close();
    else
        QDialog::done(Rejected);
}

} // namespace wg
