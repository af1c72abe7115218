/*
 * Lists the airport table from TdmOps in a grid ordered by a chosen index, with incremental search
 * on that index's field, and opens TdlgArpt after a double click or an insert. The table is opened
 * in the constructor and closed again in done, once any edit in progress has been posted.
 * setSearchOrder keeps the table's index, the order box and the grid's column order in step; it
 * runs once at construction and then on every change of the box. While an airport dialog is open,
 * m_dialog points to it, so an idle close reaches that dialog first.
 */
#include "frmairports.h"

#include "airportrules.h"
#include "dlgarpt.h"
#include "access/login.h"
#include "datacore/rightchecks.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "platform/db/schema.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/helpviewer.h"
#include "schema/tables.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg {

namespace {
constexpr int kHelpContext = 1005;
}

TfrmAirports::TfrmAirports(TdmOps& ops, AirportRules& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
{
    setObjectName(QStringLiteral("frmAirports"));
    setWindowTitle(tr("Airports"));
    // Opens the airports for this window; done calls OpenAirports(false) after the last post.
    ops.OpenAirports(true);
    db::DataSource* source = &ops.source(QStringLiteral("dtsAirports"));
    db::Table& airports = ops.table(QStringLiteral("tblAirports"));

    auto* layout = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(tr("Search by..."), this));
    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("cbxSearchOrder"));
    m_order->setToolTip(tr("Change order of airports in list."));
    for (const db::IndexDef& index : db::schema::tableIndexes(*ops.adcOps(), tbl::AIRPORTS::TableName))
        m_order->addItem(index.tag);
    search->addWidget(m_order);
    search->addWidget(new QLabel(tr("... for ..."), this));
    m_search = new ui::IncrementalSearch(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setToolTip(tr("Type keyword to search for here."));
    m_search->setTable(&airports);
    m_search->setUpperCase(true);
    search->addWidget(m_search, 1);
    layout->addLayout(search);

    auto* navigator = new ui::DBNavigator(this);
    navigator->setObjectName(QStringLiteral("navAirports"));
    navigator->setSource(source);
    navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                  ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                  ui::DBNavigator::Refresh, ui::DBNavigator::SetBookmark, ui::DBNavigator::GotoBookmark});
    navigator->onInsert = [this] { insertAirport(); };
    // Delete asks for the list right and for a confirmation before it removes the current record.
    navigator->onDelete = [this, &airports] {
        if (CheckRight(m_ops, Right::LIOpn) && ConfirmErase(tr("the selected airport record"), false))
            DeleteWithRetry(airports, 2, true);
    };
    layout->addWidget(navigator);

    m_grid = new ui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("grdAirports"));
    layout->addWidget(m_grid, 1);
    layout->addWidget(new QLabel(tr("(double-click to view or modify airports)"), this));
    connect(m_grid, &ui::DBGrid::recordDoubleClicked, this, &TfrmAirports::openAirport);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons);

    // Connected only after the box is filled, so adding the tags does not call setSearchOrder.
    connect(m_order, &QComboBox::currentTextChanged, this, &TfrmAirports::setSearchOrder);
    m_grid->setSource(source);
    // Starts from the table's current index, or from the ID index when none is set.
    setSearchOrder(airports.indexName().isEmpty() ? QString(tbl::AIRPORTS::Tag_ByID) : airports.indexName());
    resize(900, 520);
}

TfrmAirports::~TfrmAirports() = default;

QString TfrmAirports::searchField(const QString& tag) const
{
    using namespace tbl::AIRPORTS;
    // Maps an index tag to the field it sorts on, compared without regard to case; any other tag,
    // the ID index among them, searches the ID field.
    const std::pair<QLatin1StringView, QLatin1StringView> searched[] = {
        {Tag_ByCity, City}, {Tag_ByCountry, Country}, {Tag_ByName, Name}, {Tag_ByState, State}};
    for (const auto& [index, field] : searched)
        if (tag.compare(index, Qt::CaseInsensitive) == 0)
            return field;
    return ID;
}

void TfrmAirports::setSearchOrder(const QString& tag)
{
    db::Table& airports = m_ops.table(QStringLiteral("tblAirports"));
    // The index is reset only when it really changes, compared without regard to case.
    if (airports.indexName().compare(tag, Qt::CaseInsensitive) != 0)
        airports.setIndexName(tag);
    if (m_order->currentText() != tag) {
        // The signal is blocked while the box is synced, or setting its text would call this
        // method again.
        const QSignalBlocker quiet(m_order);
        m_order->setCurrentText(tag);
    }
    // The field searched leads the grid.
    const QString lead = searchField(tag);
    using namespace tbl::AIRPORTS;
    // Every column in its usual order; the one matching the searched field is moved to the front.
    // With the City index the grid reads City, ID, Name, State, Country and so on.
    const std::pair<QLatin1StringView, const char*> all[] = {
        {ID, QT_TR_NOOP("ID")},           {Name, QT_TR_NOOP("Name")},       {City, QT_TR_NOOP("City")},
        {State, QT_TR_NOOP("State")},     {Country, QT_TR_NOOP("Country")}, {Zone, QT_TR_NOOP("TZ")},
        {Lat_D, QT_TR_NOOP("Lat~Deg")},   {Lat_M, QT_TR_NOOP("Lat~Min")},   {Lat_S, QT_TR_NOOP("Lat~Sec")},
        {Lat_NS, QT_TR_NOOP("Lat~NS")},   {Long_D, QT_TR_NOOP("Lon~Deg")},  {Long_M, QT_TR_NOOP("Lon~Min")},
        {Long_S, QT_TR_NOOP("Lon~Sec")},  {Long_EW, QT_TR_NOOP("Lon~EW")}};
    QList<ui::GridColumn> columns;
    for (const auto& [field, caption] : all) {
        // Captions are marked with QT_TR_NOOP above and translated here, as the columns are built.
        const ui::GridColumn column{field, tr(caption), 0};
        if (lead == field)
            columns.prepend(column);
        else
            columns << column;
    }
    m_grid->setColumns(columns);
    // Text typed for the old order is cleared, and focus returns to the search box.
    m_search->clear();
    m_search->setFocus();
}

void TfrmAirports::openAirport()
{
    // An empty table has no record to show, so no dialog opens.
    if (m_ops.table(QStringLiteral("tblAirports")).isEmpty())
        return;
    TdlgArpt dialog(m_ops, m_rules, this);
    // QPointer goes back to null when the dialog is destroyed at the end of this method, so
    // CloseForIdle forwards to it only while exec runs.
    m_dialog = &dialog;
    dialog.exec();
}

void TfrmAirports::insertAirport()
{
    if (!CheckRight(m_ops, Right::LIOpn))
        return;
    // The rules start the new record first; the dialog then opens on it.
    m_rules.tblAirportsInsert();
    TdlgArpt dialog(m_ops, m_rules, this);
    m_dialog = &dialog;
    dialog.exec();
}

void TfrmAirports::CloseForIdle()
{
    // An open airport dialog closes itself; otherwise this window is rejected, which still goes
    // through done.
    if (m_dialog)
        m_dialog->CloseForIdle();
    else
        reject();
}

void TfrmAirports::done(int result)
{
    db::Table& airports = m_ops.table(QStringLiteral("tblAirports"));
    // A pending edit is posted under guarded; if that fails, the window stays open and the
    // airports stay open too.
    if (!guarded([&] {
            if (airports.isEditing())
                airports.post();
        }))
        return;
    m_ops.OpenAirports(false);
    QDialog::done(result);
}

} // namespace wg
