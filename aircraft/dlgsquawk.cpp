/*
 * Edits one squawk record of whichever table Initialize receives. The constructor only makes the
 * data source, so Initialize must run once before the dialog is shown. Flight mode is detected by
 * comparing the table's identity with tblFltSqk. It changes which rights are checked, shows the
 * Posted box instead of airframe hours, and locks the correction fields. The navigator's edit,
 * post and cancel go through a RecordEditing gated by mayEdit, while insert and delete come here
 * and the insert itself is left to the caller's callback. reject and done let RecordEditing drop
 * or keep a pending edit before closing.
 */
#include "dlgsquawk.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/recordediting.h"
#include "datacore/rightchecks.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/helpviewer.h"
#include "schema/tables.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg {

using namespace tbl::SQUAWK;

namespace {
constexpr int kHelpContext = 1002;
} // namespace

TdlgSquawk::TdlgSquawk(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_source(new db::DataSource(nullptr, this))
{
    setObjectName(QStringLiteral("dlgSquawk"));
    // With auto-edit off, changes are expected to begin from the navigator's Edit, which is gated
    // by mayEdit.
    m_source->setAutoEdit(false);
}

TdlgSquawk::~TdlgSquawk() = default;

// State is stored before any control is built, because the helper lambdas and the locking below
// read m_readOnly and m_flightMode.
void TdlgSquawk::Initialize(db::Table& table, bool readOnly, const QString& tailNumber, std::function<void()> insert)
{
    m_table = &table;
    m_readOnly = readOnly;
    // Identity, not name, decides: only the TdmOps tblFltSqk object itself gives flight mode; any
    // other table, tblSquawk included, is the aircraft log.
    m_flightMode = &table == &m_ops.table(QStringLiteral("tblFltSqk"));
    m_insert = std::move(insert);
    // The source gets its dataset before controls bind to it.
    m_source->setDataSet(&table);
    setWindowTitle(tr("Squawk Record: ") + tailNumber);

    // Read-only controls: always the computed ones; the correction once the squawk belongs
    // to a flight (it is corrected in the aircraft's log) or when nothing may change; the
    // rest when nothing may change.
    const auto lockWhen = [](bool locked, ui::FieldLink& link, QWidget* control) {
        if (!locked)
            return;
        // A locked link stops edits through this control, and NoFocus also takes it out of the tab
        // order.
        link.lock();
        control->setFocusPolicy(Qt::NoFocus);
    };
    const auto field = [this](QWidget* parent, QLatin1StringView name, const QString& hint) {
        // The three date fields get a date editor; every other field gets a plain edit.
        ui::DBEdit* e = name == Date_Noted || name == Date_Corrected || name == MEL_Due_Date ? new ui::DBDateEdit(parent)
                                                                                            : new ui::DBEdit(parent);
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(m_source, name);
        e->setToolTip(hint);
        e->onStep = [this, e](int sign) {
            // Step keys change the field only when the dialog is writable and the control's link
            // is not locked, so the computed fields never step.
            if (db::Field* f = e->link().field(); f && !m_readOnly && !e->link().readOnly())
                m_ops.IncDecField(*f, sign, StepControl::DataEdit);
        };
        return e;
    };
    const auto memo = [this](QWidget* parent, QLatin1StringView name, const QString& hint) {
        auto* m = new ui::DBMemo(parent);
        m->setObjectName(QStringLiteral("mem") + QString(name));
        m->bind(m_source, name);
        m->setToolTip(hint);
        return m;
    };
    const bool correctionLocked = m_flightMode || m_readOnly;

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* numberLabel = new QLabel(tr("Squawk No.:"), this);
    QFont bold = numberLabel->font();
    bold.setBold(true);
    numberLabel->setFont(bold);
    heading->addWidget(numberLabel);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("lblSquawk_No"));
    m_number->setFont(bold);
    heading->addWidget(m_number, 1);
    connect(m_source, &db::DataSource::dataChanged, this, [this] {
        // findField may return null, and the table may be closed; in both cases the label is
        // cleared instead of failing.
        const db::Field* number = m_table->isActive() ? m_table->findField(QStringLiteral("Squawk_No")) : nullptr;
        m_number->setText(number ? number->asString() : QString());
    });
    layout->addLayout(heading);

    auto* reported = new QGridLayout;
    reported->addWidget(new QLabel(tr("Date Reported"), this), 0, 0);
    ui::DBEdit* date = field(this, Date_Noted, tr("Date squawk was reported."));
    lockWhen(m_readOnly, date->link(), date);
    reported->addWidget(date, 1, 0);
    reported->addWidget(new QLabel(tr("Flight Leg No."), this), 0, 1);
    ui::DBEdit* leg = field(this, Leg, tr("Flight Leg No."));
    lockWhen(m_readOnly, leg->link(), leg);
    reported->addWidget(leg, 1, 1);
    auto* hoursLabel = new QLabel(tr("Airframe Hours"), this);
    reported->addWidget(hoursLabel, 0, 2);
    ui::DBEdit* hours = field(this, Hours_Noted, tr("Airframe hours at end of the flight."));
    // Airframe hours are always locked, and they are hidden entirely in flight mode.
    lockWhen(true, hours->link(), hours);
    reported->addWidget(hours, 1, 2);
    hoursLabel->setVisible(!m_flightMode);
    hours->setVisible(!m_flightMode);
    auto* posted = new ui::DBCheckBox(tr("Posted"), this);
    posted->setObjectName(QStringLiteral("chkPosted"));
    if (m_flightMode) {
        // The FLTSQK Posted field is bound only in flight mode; otherwise the box stays unbound
        // and hidden.
        posted->bind(m_source, tbl::FLTSQK::Posted);
        posted->link().lock();
    }
    posted->setVisible(m_flightMode);
    reported->addWidget(posted, 1, 3);
    reported->setColumnStretch(4, 1);
    layout->addLayout(reported);

    auto* mel = new QGroupBox(tr("MEL Category"), this);
    auto* melGrid = new QGridLayout(mel);
    auto* category = new ui::DBComboBox(mel);
    category->setObjectName(QStringLiteral("cbxMEL_Category"));
    // The table stores the codes, not the texts; "-" is what "(not applicable)" writes.
    category->setItems({tr("(not applicable)"), tr("Category A"), tr("Category B"), tr("Category C")},
                       {QStringLiteral("-"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    category->bind(m_source, MEL_Category);
    category->setToolTip(tr("Minimum Equipment List category (if applicable)."));
    lockWhen(m_readOnly, category->link(), category);
    melGrid->addWidget(category, 0, 0, 1, 2);
    melGrid->addWidget(new QLabel(tr("Repair within..."), mel), 1, 0, 1, 2);
    ui::DBEdit* interval = field(mel, MEL_Interval, tr("Repair time as per FAR MEL regs."));
    lockWhen(m_readOnly, interval->link(), interval);
    melGrid->addWidget(interval, 2, 0);
    auto* unit = new ui::DBComboBox(mel);
    unit->setObjectName(QStringLiteral("cbxMEL_DH"));
    unit->setItems({tr("Days"), tr("Hours")}, {QStringLiteral("D"), QStringLiteral("H")});
    unit->bind(m_source, MEL_DH);
    lockWhen(m_readOnly, unit->link(), unit);
    melGrid->addWidget(unit, 2, 1);
    auto* deadline = new QGroupBox(tr("MEL Repair Deadline..."), mel);
    auto* deadlineGrid = new QGridLayout(deadline);
    deadlineGrid->addWidget(new QLabel(tr("Date"), deadline), 0, 0);
    ui::DBEdit* dueDate = field(deadline, MEL_Due_Date, tr("Aircraft will be grounded at 00:00 on this date."));
    // The deadline date and hours are always locked, whatever the mode.
    lockWhen(true, dueDate->link(), dueDate);
    deadlineGrid->addWidget(dueDate, 0, 1);
    deadlineGrid->addWidget(new QLabel(tr("Hours"), deadline), 1, 0);
    ui::DBEdit* dueHours =
        field(deadline, MEL_Due_Hrs, tr("Aircraft will be grounded when airframe hours reaches this value"));
    lockWhen(true, dueHours->link(), dueHours);
    deadlineGrid->addWidget(dueHours, 1, 1);
    melGrid->addWidget(deadline, 0, 2, 3, 1);
    layout->addWidget(mel);

    auto* problem = new QGridLayout;
    problem->addWidget(new QLabel(tr("Problem Description"), this), 0, 0);
    ui::DBMemo* description = memo(this, Description, tr("Describe the details of the problem here."));
    lockWhen(m_readOnly, description->link(), description);
    problem->addWidget(description, 1, 0, 1, 2);
    problem->addWidget(new QLabel(tr("Returned to Service"), this), 2, 0);
    ui::DBEdit* corrected = field(this, Date_Corrected, tr("Date problem was corrected."));
    lockWhen(correctionLocked, corrected->link(), corrected);
    problem->addWidget(corrected, 2, 1);
    problem->addWidget(new QLabel(tr("Corrective Action"), this), 3, 0);
    ui::DBMemo* action = memo(this, Action, tr("Describe the action taken to correct the reported problem."));
    lockWhen(correctionLocked, action->link(), action);
    problem->addWidget(action, 4, 0, 1, 2);
    layout->addLayout(problem, 1);

    auto* bottom = new QHBoxLayout;
    m_navigator = new ui::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navSquawk"));
    m_navigator->setSource(m_source);
    m_navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Insert,
                                    ui::DBNavigator::Delete, ui::DBNavigator::Edit, ui::DBNavigator::Post,
                                    ui::DBNavigator::Cancel, ui::DBNavigator::Who});
    // Editing state is shared with the navigator's Edit, Post and Cancel; mayEdit decides each
    // time whether Edit may start.
    m_editing = std::make_unique<RecordEditing>(m_ops, table);
    m_editing->wire(*m_navigator, [this] { return mayEdit(); });
    // Insert and delete are taken over so that the read-only, posted and rights checks below run
    // first.
    m_navigator->onInsert = [this] { insertSquawk(); };
    m_navigator->onDelete = [this] { deleteSquawk(); };
    m_navigator->addRecordKeys(this);
    bottom->addWidget(m_navigator);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // Kept so followState can enable Cancel only for a new record.
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgSquawk::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // The state handler is connected and also called once, so Cancel is right before the first
    // change arrives.
    connect(m_source, &db::DataSource::stateChanged, this, &TdlgSquawk::followState);
    followState();
    // A dataChanged with no field fills the squawk number once without waiting for a real change.
    Q_EMIT m_source->dataChanged(nullptr);
    date->setFocus();
}

// Throws instead of returning, so the command that called it stops here and the error reaches its
// handler.
void TdlgSquawk::refuseWhenReadOnly() const
{
    if (m_readOnly)
        throw db::RuleError(tr("Modifications not permitted."));
}

// Short-circuits outside flight mode, so the FLTSQK Posted field is read only from the flight
// table.
bool TdlgSquawk::posted() const { return m_flightMode && m_table->field(tbl::FLTSQK::Posted)->asBoolean(); }

void TdlgSquawk::followState()
{
    // The controls paint their own state; Cancel drops a squawk only while it is new.
    m_cancel->setEnabled(m_table->state() == db::Table::State::Insert);
}

// The checks run in order: read-only throws, a posted flight squawk is refused with a message, and
// only then is the right checked (FLMod in flight mode, ASMod otherwise).
bool TdlgSquawk::mayEdit() const
{
    refuseWhenReadOnly();
    if (posted()) {
        dialogs().message(MessageTone::Information, tr("Posted Squawks must be edited from the Aircraft Log."));
        return false;
    }
    return CheckRight(m_ops, m_flightMode ? Right::FLMod : Right::ASMod);
}

void TdlgSquawk::insertSquawk()
{
    refuseWhenReadOnly();
    // Flight mode needs FLMod and the aircraft log needs ASIns; with no callback given, nothing is
    // inserted.
    if (CheckRight(m_ops, m_flightMode ? Right::FLMod : Right::ASIns) && m_insert)
        m_insert();
}

void TdlgSquawk::deleteSquawk()
{
    refuseWhenReadOnly();
    // An empty table has nothing to erase, and the call returns quietly.
    if (m_table->isEmpty())
        return;
    if (posted()) {
        dialogs().message(MessageTone::Warning, tr("Erasure of posted Squawks is prohibited!"));
        return;
    }
    // The right is FLMod in flight mode and ASDel otherwise; the erase happens only after the user
    // confirms.
    if (CheckRight(m_ops, m_flightMode ? Right::FLMod : Right::ASDel) && ConfirmErase(tr("the selected squawk record"), false))
        DeleteWithRetry(*m_table, 2, true);
}

void TdlgSquawk::reject()
{
    // m_editing exists only after Initialize; before that the dialog closes directly. drop
    // returning false, such as the user declining, keeps it open.
    if (!m_editing || m_editing->drop())
        QDialog::reject();
}

void TdlgSquawk::done(int result)
{
    // keep decides whether a pending edit is stored; on false the dialog stays open.
    // CloseForIdle's accept also comes through here.
    if (!m_editing || m_editing->keep(*this))
        QDialog::done(result);
}

} // namespace wg
