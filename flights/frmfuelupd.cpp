/*
 * Shows every flight leg in an editable grid for entering fuel quantities and costs, over a leg
 * table of its own opened on the ops connection and ordered by flight number. The navigator, the
 * incremental search and the grid all share one data source on that table, and
 * FuelPurchases::install adds the edit-right check and the price derivation once the table is
 * open. The "missing entries only" filter is set at construction but only applies while the
 * checkbox is on. The checkbox state is read from the settings file at start and written back in
 * done, which first posts any pending edit.
 */
#include "frmfuelupd.h"

#include "fuelpurchases.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/folders.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/iniout.h"
#include "schema/tables.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg {

namespace {
constexpr int kHelpContext = 1027;
// Settings section under which the checkbox state is stored as "Filtered".
const QString kSection = QStringLiteral("frmFuelUpd");
} // namespace

TfrmFuelUpd::TfrmFuelUpd(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_legs(ops.adcOps(), tbl::FLTLEG::TableName)
    , m_source(&m_legs)
    , m_settings(new ui::TIniOut(this))
{
    using namespace tbl::FLTLEG;
    setObjectName(QStringLiteral("frmFuelUpd"));
    setWindowTitle(tr("Fuel Purchase Information"));
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
    BusyCursor busy;
    m_legs.setIndexName(Tag_BYLOG_NO);
    // Only stored here; the filter has no effect until setMissingOnly calls setFiltered(true).
    m_legs.setFilter(FuelPurchases::missingFilter());
    m_legs.open();
    // Must follow open(), because install reaches the table's fields and event lists.
    FuelPurchases::install(ops, m_legs);
    // Quantity shows one decimal and cost two; for example 40 shows as "40.0" and 100 as "100.00".
    m_legs.field(Fuel_Purchased)->setDisplayFormat(QStringLiteral("###0.0"));
    m_legs.field(Fuel_Cost)->setDisplayFormat(QStringLiteral("###0.00"));
    m_legs.field(Fuel_Price)->setDisplayFormat(QStringLiteral("$#0.00"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* navigator = new ui::DBNavigator(this);
    navigator->setObjectName(QStringLiteral("navLegs"));
    navigator->setSource(&m_source);
    navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                  ui::DBNavigator::Last, ui::DBNavigator::Edit, ui::DBNavigator::Post,
                                  ui::DBNavigator::Cancel, ui::DBNavigator::Refresh, ui::DBNavigator::SetBookmark,
                                  ui::DBNavigator::GotoBookmark, ui::DBNavigator::Who});
    // Declining the confirmation leaves the record in edit with its changes intact.
    navigator->onCancel = [this] {
        if (ConfirmCancelChanges())
            m_legs.cancel();
    };
    navigator->addRecordKeys(this);
    top->addWidget(navigator);
    top->addSpacing(16);
    top->addWidget(new QLabel(tr("Locate Flight #"), this));
    auto* search = new ui::IncrementalSearch(this);
    search->setObjectName(QStringLiteral("edtLocate"));
    search->setTable(&m_legs);
    top->addWidget(search);
    top->addSpacing(16);
    m_missingOnly = new QCheckBox(tr("Show missing entries only."), this);
    m_missingOnly->setObjectName(QStringLiteral("chkFiltered"));
    top->addWidget(m_missingOnly);
    top->addStretch(1);
    layout->addLayout(top);

    m_grid = new ui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("grdFuel"));
    m_grid->setSource(&m_source);
    m_grid->setEditing(true);
    // Only Fuel Purchased and Fuel Cost lack the trailing flag. These are the two figures typed
    // here, and the price follows from them.
    m_grid->setColumns({{Log_No, tr("Flight No"), 110, Qt::AlignLeft | Qt::AlignVCenter, true},
                        {Leg, tr("Leg"), 40, Qt::AlignRight | Qt::AlignVCenter, true},
                        {Dep_Date, tr("Date"), 90, Qt::AlignLeft | Qt::AlignVCenter, true},
                        {Release_No, tr("Release No"), 90, Qt::AlignLeft | Qt::AlignVCenter, true},
                        {From, tr("Airport"), 70, Qt::AlignCenter, true},
                        {Fuel_Purchased, tr("Fuel Purchased"), 110, Qt::AlignRight | Qt::AlignVCenter},
                        {Fuel_Cost, tr("Fuel Cost"), 100, Qt::AlignRight | Qt::AlignVCenter},
                        {Fuel_Price, tr("Price"), 80, Qt::AlignRight | Qt::AlignVCenter, true}});
    // The field name is compared without regard to case, so only the Price column is painted cyan.
    m_grid->setCellColours([](db::Table&, const db::Field& field) {
        ui::CellColours colours;
        if (field.name().compare(tbl::FLTLEG::Fuel_Price, Qt::CaseInsensitive) == 0)
            colours.background = QColor(Qt::cyan);
        return colours;
    });
    layout->addWidget(m_grid, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons);

    // Defaults to off. setMissingOnly is called directly because the toggled handler is connected
    // only afterwards, so this setChecked reaches no handler.
    m_missingOnly->setChecked(m_settings->readBoolean(kSection, QStringLiteral("Filtered"), false));
    setMissingOnly(m_missingOnly->isChecked());
    connect(m_missingOnly, &QCheckBox::toggled, this, [this](bool on) { guarded([&] { setMissingOnly(on); }); });
    resize(780, 520);
}

// Removes the beforeEdit rule that install registered with m_legs as its owner, because it
// captures references that outlive nothing past this dialog.
TfrmFuelUpd::~TfrmFuelUpd() { m_legs.events.removeFor(&m_legs); }

void TfrmFuelUpd::setMissingOnly(bool on)
{
    // A record in edit is posted before the filter changes. If the post throws, the filter and the
    // checkbox stay as they were.
    if (m_legs.isEditing())
        m_legs.post();
    m_legs.setFiltered(on);
    // Callers other than the checkbox may pass a state the box doesn't show. The box is synced
    // with its signals blocked so that setMissingOnly doesn't run a second time.
    if (m_missingOnly->isChecked() != on) {
        const QSignalBlocker quiet(m_missingOnly);
        m_missingOnly->setChecked(on);
    }
}

void TfrmFuelUpd::done(int result)
{
    // If posting the pending edit fails, done returns early: the dialog stays open and neither the
    // setting nor the table is touched.
    if (!guarded([this] {
            if (m_legs.isEditing())
                m_legs.post();
        }))
        return;
    m_settings->writeBoolean(kSection, QStringLiteral("Filtered"), m_missingOnly->isChecked());
    m_legs.close();
    QDialog::done(result);
}

} // namespace wg
