/*
 * Edits the standard routes one record at a time, through controls bound to the "dtsRoutes" source
 * over the routes table. The constructor opens lookup tables for aircraft, pilots and customers
 * that feed the combos, and done closes them along with the routes table. The navigator's commands
 * go to the insert, delete, edit, post and cancel methods. updateControls is re-run on each state
 * change of the routes, so buttons follow browse and edit mode. Editing sets a sticky edit flag
 * that post, cancel and done clear, and done posts a pending edit before it closes anything.
 */
#include "dlgroutes.h"

#include "routerules.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/lookuptable.h"
#include "lists/dlgitems.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/searchdialog.h"
#include "schema/tables.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace wg {

using namespace tbl::ROUTES;

// m_routes is a reference to the shared "tblRoutes" table of ops, while the controls bind to the
// "dtsRoutes" source.
TdlgRoutes::TdlgRoutes(TdmOps& ops, RouteRules& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
    , m_routes(ops.table(QStringLiteral("tblRoutes")))
{
    setObjectName(QStringLiteral("dlgRoutes"));
    setWindowTitle(tr("Standard Routes"));
    db::DataSource* source = &ops.source(QStringLiteral("dtsRoutes"));

    // The lists the route picks from, read once while the dialog is open.
    const auto lookup = [this](QLatin1StringView table, QLatin1StringView index, const QStringList& shown) {
        db::Table* t = OpenLookupTable(m_ops.adcOps(), table, index, shown, this);
        // Kept so that done can close every table this lambda opened.
        m_lookups << t;
        return t;
    };
    db::Table* aircraft = lookup(tbl::AIRCRAFT::TableName, tbl::AIRCRAFT::Tag_PRIMARY, {tbl::AIRCRAFT::Acft_ID});
    db::Table* pilots = lookup(tbl::PILOTS::TableName, tbl::PILOTS::Tag_BYLAST_NAME, {tbl::PILOTS::Last_Name});
    // A customer is picked by number and name.
    db::Table* customers = lookup(tbl::CUSTOMERS::TableName, tbl::CUSTOMERS::Tag_CUSTOMER_NO,
                                  {tbl::CUSTOMERS::Customer_No, tbl::CUSTOMERS::Customer_Name});
    // Every combo binds to the same source, and its object name is "cbx" plus the bound field.
    // allowEmpty is false only for the aircraft; customer and crew seats may stay blank.
    const auto list = [this, source](QWidget* parent, QLatin1StringView field, db::Table* table, QLatin1StringView key,
                                     bool allowEmpty) {
        auto* combo = new ui::DBLookupCombo(parent);
        combo->setObjectName(QStringLiteral("cbx") + QString(field));
        combo->bind(source, field);
        combo->setAllowEmpty(allowEmpty);
        combo->setLookup(table, key, kLookupShown);
        combo->setMinimumWidth(110);
        m_lists << combo;
        return combo;
    };

    auto* layout = new QGridLayout(this);
    auto* routeId = new ui::DBEdit(this);
    routeId->setObjectName(QStringLiteral("edtRoute_No"));
    routeId->bind(source, Route_No);
    routeId->setUpperCase(true);
    routeId->link().lock(true); // a double click while editing opens it
    routeId->setMaxLength(15);
    layout->addWidget(new QLabel(tr("Route ID"), this), 0, 0);
    layout->addWidget(routeId, 1, 0);
    layout->addWidget(new QLabel(tr("Aircraft"), this), 0, 1);
    auto* acft = list(this, Acft_No, aircraft, tbl::AIRCRAFT::Acft_No, false);
    acft->setToolTip(tr("Aircraft tail number."));
    layout->addWidget(acft, 1, 1);
    layout->addWidget(new QLabel(tr("Customer"), this), 0, 2, 1, 2);
    layout->addWidget(list(this, Customer_No, customers, tbl::CUSTOMERS::Customer_No, true), 1, 2, 1, 2);
    // The four seats fill row 3, columns 0 to 3, each a pilot combo keyed by Pilot_No. The labels
    // are marked with QT_TR_NOOP and translated by tr when added.
    const std::pair<const char*, QLatin1StringView> crew[] = {
        {QT_TR_NOOP("Captain"), Captain}, {QT_TR_NOOP("First Officer"), FirstOfficer}, {QT_TR_NOOP("ACM 1"), ACM1},
        {QT_TR_NOOP("ACM 2"), ACM2}};
    int column = 0;
    for (const auto& [label, field] : crew) {
        layout->addWidget(new QLabel(tr(label), this), 2, column);
        layout->addWidget(list(this, field, pilots, tbl::PILOTS::Pilot_No, true), 3, column++);
    }
    layout->addWidget(new QLabel(tr("Route (Airports)"), this), 4, 0, 1, 4);
    auto* routeLine = new QHBoxLayout;
    m_airports = new ui::DBEdit(this);
    m_airports->setObjectName(QStringLiteral("edtRoute"));
    m_airports->bind(source, Route);
    m_airports->setUpperCase(true);
    routeLine->addWidget(m_airports, 1);
    m_pick = new QPushButton(tr("... "), this);
    m_pick->setObjectName(QStringLiteral("btnGetRoute"));
    m_pick->setMaximumWidth(36);
    m_pick->setAutoDefault(false);
    connect(m_pick, &QPushButton::clicked, this, [this] { guarded([this] { pickAirports(); }); });
    routeLine->addWidget(m_pick);
    layout->addLayout(routeLine, 5, 0, 1, 4);

    auto* bottom = new QHBoxLayout;
    m_navigator = new ui::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navRoutes"));
    m_navigator->setSource(source);
    m_navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                    ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                    ui::DBNavigator::Edit, ui::DBNavigator::Post, ui::DBNavigator::Cancel,
                                    ui::DBNavigator::Refresh, ui::DBNavigator::Who});
    // Each of these buttons calls this dialog's method for the same command.
    m_navigator->onInsert = [this] { insertRoute(); };
    m_navigator->onDelete = [this] { deleteRoute(); };
    m_navigator->onEdit = [this] { editRoute(); };
    m_navigator->onPost = [this] { postRoute(); };
    m_navigator->onCancel = [this] { cancelRoute(); };
    m_navigator->onWho = [this] { ShowModifiedBy(&m_routes); };
    bottom->addWidget(m_navigator);
    m_search = new QPushButton(tr("Search"), this);
    m_search->setObjectName(QStringLiteral("btnSearch"));
    m_search->setAutoDefault(false);
    connect(m_search, &QPushButton::clicked, this, [this] { guarded([this] { searchRoute(); }); });
    bottom->addWidget(m_search);
    bottom->addStretch(1);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(close);
    layout->addLayout(bottom, 6, 0, 1, 4);

    // Routes state changes re-enable or disable the buttons, for example entering edit mode
    // enables "... ".
    connect(&ops, &TdmOps::RoutesOnStateChange, this, &TdlgRoutes::updateControls);
    // updateControls runs even if the open fails; the table is then inactive, so Edit, Who,
    // Refresh and Search stay disabled.
    guarded([this] { m_routes.open(); });
    updateControls();
}

TdlgRoutes::~TdlgRoutes() = default;

void TdlgRoutes::updateControls()
{
    // While editing, browsing is false, so Edit, Who, Refresh and Search are disabled and only the
    // pick button is enabled. While browsing an empty table, all of them are disabled.
    const bool browsing = m_routes.isActive() && !m_routes.isEditing();
    const bool any = browsing && !m_ops.RoutesIsEmpty();
    for (ui::DBNavigator::Button button : {ui::DBNavigator::Edit, ui::DBNavigator::Who, ui::DBNavigator::Refresh})
        if (QWidget* b = m_navigator->button(button))
            b->setEnabled(any);
    m_search->setEnabled(any);
    m_pick->setEnabled(m_routes.isEditing());
}

void TdlgRoutes::insertRoute()
{
    const std::optional<QString> id = dialogs().inputText(tr("Add Standard Route"), tr("Enter a unique Route ID"), QString(), false);
    // No value means the question was cancelled.
    if (!id)
        return;
    // RouteRules decides whether the ID is new. Only Exists is reported, shown trimmed and
    // upper-cased, so " abc " appears as [ABC].
    if (m_rules.tblRoutesInsert(*id) == RouteRules::Insert::Exists)
        dialogs().message(MessageTone::Information, tr("Route ID [%1] is already defined.").arg(id->trimmed().toUpper()));
}

void TdlgRoutes::deleteRoute()
{
    // Does nothing on an empty table; the confirmation names the trimmed route number.
    if (m_ops.RoutesIsEmpty()
        || !ConfirmErase(tr("standard route %1").arg(m_routes.field(Route_No)->asString().trimmed()), true))
        return;
    m_routes.deleteRecord();
}

void TdlgRoutes::editRoute()
{
    if (m_ops.RoutesIsEmpty())
        return;
    // The sticky edit flag is set only when EditWithRetry puts the record into edit mode.
    if (EditWithRetry(m_routes, 2, true))
        m_ops.SetStickyEdit(m_routes, true);
}

void TdlgRoutes::postRoute()
{
    // The flag set by editRoute is cleared before the record leaves edit mode.
    m_ops.SetStickyEdit(m_routes, false);
    m_routes.post();
}

void TdlgRoutes::cancelRoute()
{
    // Declining leaves the record in edit mode with the sticky flag still set.
    if (!ConfirmCancelChanges())
        return;
    m_ops.SetStickyEdit(m_routes, false);
    m_routes.cancel();
}

void TdlgRoutes::pickAirports()
{
    if (!m_routes.isEditing())
        return;
    // Pushes the typed airports into the field first, so the picker starts from what is on screen
    // and not from the stored value.
    m_airports->commit();
    std::unique_ptr<TdlgItems> items;
    {
        // The busy cursor covers only building the picker and is restored before exec shows it.
        BusyCursor busy;
        items = std::make_unique<TdlgItems>(m_ops, ItemKind::Airports, true, false, m_routes.field(Route)->asString(), this);
    }
    if (items->exec() == QDialog::Accepted)
        m_routes.field(Route)->setValue(items->itemString().left(254));
}

void TdlgRoutes::searchRoute()
{
    // Searches the routes source with the Route ID column 90 wide and the route 300 wide.
    ui::SearchDialog search(tr("Standard Routes"), &m_ops.source(QStringLiteral("dtsRoutes")),
                            {{Route_No, tr("Route ID"), 90}, {Route, tr("Route"), 300}}, true, this);
    search.exec();
}

// Goes through done, so a pending edit is posted before the idle close.
void TdlgRoutes::CloseForIdle() { reject(); }

void TdlgRoutes::done(int result)
{
    // Moves any typed text into its field so the post below saves it.
    for (ui::DBEdit* typed : findChildren<ui::DBEdit*>())
        typed->commit();
    // If the post fails, guarded returns false and the dialog stays open with its tables still
    // open.
    if (!guarded([this] {
            if (m_routes.isEditing()) {
                m_ops.SetStickyEdit(m_routes, false);
                m_routes.post();
            }
        }))
        return;
    // The tables close only after any edit has been posted.
    m_routes.close();
    for (db::Table* t : std::as_const(m_lookups))
        t->close();
    QDialog::done(result);
}

} // namespace wg
