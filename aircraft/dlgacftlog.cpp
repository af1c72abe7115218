/*
 * Builds the log entry dialog over the dtsAcftLog source. It has a row of date, flight, fuel and
 * distance edits, a grid of hours and cycles for the airframe and four engines beside the remarks,
 * and a navigator. Edit, post and cancel go through RecordEditing, while insert and delete are
 * checked against the user's rights and handed to AcftLogTotals and DeleteWithRetry. The Cancel
 * button follows the log's state through AcftLogOnStateChange; closing keeps the entry and
 * rejecting drops it.
 */
#include "dlgacftlog.h"

#include "acftlogtotals.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/recordediting.h"
#include "datacore/rightchecks.h"
#include "platform/db/table.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/helpviewer.h"
#include "schema/tables.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg {

using namespace tbl::ACFTLOG;

namespace {
constexpr int kHelpContext = 1004;
} // namespace

TdlgAcftLog::TdlgAcftLog(TdmOps& ops, AcftLogTotals& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
    , m_editing(ops, ops.table(QStringLiteral("tblAcftLog")))
{
    setObjectName(QStringLiteral("dlgAcftLog"));
    db::DataSource* source = &ops.source(QStringLiteral("dtsAcftLog"));
    db::Table& log = ops.table(QStringLiteral("tblAcftLog"));
    const db::Table& aircraft = ops.table(QStringLiteral("tblAircraft"));
    // The title names the aircraft that is current when the dialog opens; nothing updates it
    // later.
    setWindowTitle(tr("Aircraft Log Entry: ") + aircraft.findField(tbl::AIRCRAFT::Acft_ID)->asString());

    // Makes one bound edit named "edt" plus the field name, which edit() looks up later. Date gets
    // a date edit, and steps false leaves onStep unset.
    const auto field = [this, source](QWidget* parent, QLatin1StringView name, const QString& hint, bool steps = true) {
        ui::DBEdit* e = name == Date ? new ui::DBDateEdit(parent) : new ui::DBEdit(parent);
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(source, name);
        e->setToolTip(hint);
        e->setMinimumWidth(70);
        // Hours step by tenths, cycles and fuel by units, the date by days.
        const int tag = QString(name).endsWith(QLatin1String("_Hrs")) ? 10 : 0;
        // The step acts on whatever field the edit is linked to at that moment, through the data
        // module's IncDecField.
        if (steps)
            e->onStep = [this, e, tag](int sign) {
                if (db::Field* f = e->link().field())
                    m_ops.IncDecField(*f, sign, StepControl::DataEdit, tag);
            };
        return e;
    };

    auto* layout = new QVBoxLayout(this);
    auto* entry = new QGridLayout;
    entry->addWidget(new QLabel(tr("Date"), this), 0, 0);
    entry->addWidget(field(this, Date, tr("Date entry was posted.")), 1, 0);
    entry->addWidget(new QLabel(tr("Flight No"), this), 0, 1);
    entry->addWidget(field(this, Flight_No, tr("Flight No from Flight Log."), false), 1, 1);
    entry->addWidget(new QLabel(tr("Fuel Burn"), this), 0, 2);
    entry->addWidget(field(this, Fuel_Burn, tr("Quantity of fuel burned.")), 1, 2);
    entry->addWidget(new QLabel(tr("Distance"), this), 0, 3);
    ui::DBEdit* distance = field(this, Distance, tr("Calculated great circle distance."), false);
    // Distance and its units are display only: both links are locked, and the units box takes no
    // focus.
    distance->link().lock();
    entry->addWidget(distance, 1, 3);
    auto* units = new ui::DBEdit(this);
    units->bind(source, Dist_Units);
    units->link().lock();
    units->setMaximumWidth(40);
    units->setFocusPolicy(Qt::NoFocus);
    entry->addWidget(units, 1, 4);
    auto* flight = new QLabel(this);
    flight->setObjectName(QStringLiteral("lblLogStr"));
    entry->addWidget(new QLabel(tr("Flight #"), this), 0, 5);
    entry->addWidget(flight, 1, 5);
    // Reads LogStr through findField, so an inactive table or a missing field shows a blank rather
    // than failing.
    const auto showFlight = [flight, &log] {
        const db::Field* f = log.isActive() ? log.findField(QStringLiteral("LogStr")) : nullptr;
        flight->setText(f ? f->asString() : QString());
    };
    // The label is refreshed on every data change of the source, and once now for the first
    // record.
    connect(source, &db::DataSource::dataChanged, flight, showFlight);
    showFlight();
    layout->addLayout(entry);

    auto* times = new QGroupBox(this);
    auto* grid = new QGridLayout(times);
    grid->addWidget(new QLabel(tr("Hours"), times), 0, 1);
    grid->addWidget(new QLabel(tr("Cycles"), times), 0, 2);
    const std::tuple<QString, QLatin1StringView, QLatin1StringView, QString, QString> rows[] = {
        {tr("Airframe"), AF_Hrs, AF_Ldgs, tr("Airframe hours logged."), tr("Airframe cycles (landings) logged.")},
        {tr("Engine #1"), E1_Hrs, E1_Cycles, tr("Engine 1 hours logged."), tr("Engine 1 cycles logged.")},
        {tr("Engine #2"), E2_Hrs, E2_Cycles, tr("Engine 2 hours logged."), tr("Engine 2 cycles logged.")},
        {tr("Engine #3"), E3_Hrs, E3_Cycles, tr("Engine 3 hours logged."), tr("Engine 3 cycles logged.")},
        {tr("Engine #4"), E4_Hrs, E4_Cycles, tr("Engine 4 hours logged."), tr("Engine 4 cycles logged.")}};
    // Clamped to 4, so an aircraft listing more engines still unlocks only E1 to E4.
    const int engines = std::min(4, aircraft.findField(tbl::AIRCRAFT::No_Engines)->asInteger());
    int row = 1;
    // Row 1 is the airframe, so row - 1 is the engine number, and rows 1 and 2 are never locked.
    // With 2 engines, rows 4 and 5 (engines 3 and 4) are locked.
    for (const auto& [label, hours, cycles, hoursHint, cyclesHint] : rows) {
        grid->addWidget(new QLabel(label, times), row, 0);
        ui::DBEdit* h = field(times, hours, hoursHint);
        ui::DBEdit* c = field(times, cycles, cyclesHint);
        // An engine the aircraft does not have is shown, never typed into.
        if (row > 2 && row - 1 > engines)
            for (ui::DBEdit* e : {h, c}) {
                e->link().lock();
                e->setFocusPolicy(Qt::NoFocus);
            }
        grid->addWidget(h, row, 1);
        grid->addWidget(c, row++, 2);
    }
    auto* remarks = new ui::DBMemo(times);
    remarks->setObjectName(QStringLiteral("memRemarks"));
    remarks->bind(source, Remarks);
    grid->addWidget(new QLabel(tr("Remarks"), times), 0, 3);
    // Remarks spans the five time rows in column 3, which takes all the extra width.
    grid->addWidget(remarks, 1, 3, 5, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(times);

    auto* bottom = new QHBoxLayout;
    m_navigator = new ui::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navAcftLog"));
    m_navigator->setSource(source);
    m_navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Insert,
                                    ui::DBNavigator::Delete, ui::DBNavigator::Edit, ui::DBNavigator::Post,
                                    ui::DBNavigator::Cancel, ui::DBNavigator::Who});
    // The navigator's edit, post and cancel run through RecordEditing, with editing gated by a
    // check of the ALMod right.
    m_editing.wire(*m_navigator, [this] { return CheckRight(m_ops, Right::ALMod); });
    m_navigator->onInsert = [this] { insertEntry(); };
    m_navigator->onDelete = [this] { deleteEntry(); };
    m_navigator->addRecordKeys(this);
    bottom->addWidget(m_navigator);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    // Set here for the state the dialog opens in; followState keeps it current afterwards.
    m_cancel->setEnabled(log.state() == db::Table::State::Insert);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel goes to the overridden reject, so the dialog closes only after RecordEditing drops
    // the edit.
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgAcftLog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    connect(&ops, &TdmOps::AcftLogOnStateChange, this, &TdlgAcftLog::followState);
    followState();
    edit(Date)->setFocus();
}

TdlgAcftLog::~TdlgAcftLog() = default;

ui::DBEdit* TdlgAcftLog::edit(const QString& field) const { return findChild<ui::DBEdit*>(QStringLiteral("edt") + field); }

void TdlgAcftLog::followState()
{
    // The controls paint their own state; Cancel drops an entry only while it is new.
    m_cancel->setEnabled(m_ops.table(QStringLiteral("tblAcftLog")).state() == db::Table::State::Insert);
}

void TdlgAcftLog::insertEntry()
{
    if (CheckRight(m_ops, Right::ALIns))
        m_rules.tblAcftLogInsert();
}

void TdlgAcftLog::deleteEntry()
{
    db::Table& log = m_ops.table(QStringLiteral("tblAcftLog"));
    // An empty log has nothing to delete; otherwise the right and then the user's confirmation
    // must both pass before DeleteWithRetry runs.
    if (!log.isEmpty() && CheckRight(m_ops, Right::ALDel)
        && ConfirmErase(tr("the selected airframe/engine log record"), false))
        DeleteWithRetry(log, 2, true);
}

void TdlgAcftLog::reject()
{
    // Closes only if RecordEditing lets the pending changes go; otherwise the dialog stays open.
    if (m_editing.drop())
        QDialog::reject();
}

void TdlgAcftLog::done(int result)
{
    // Reached from accept, and also from reject after the drop, since QDialog routes both through
    // done. When keep returns false, the dialog stays open.
    if (m_editing.keep(*this))
        QDialog::done(result);
}

} // namespace wg
