/*
 * Edits the current maintenance item (an inspection or a component) of the shared tblAcftInsp
 * table through the dtsAcftInsp data source. The constructor builds the bound editors, the
 * navigator and the command buttons. It then replaces the onChange handlers of five time fields
 * with its own, which recalculate the due figures and write history lines measured from values
 * captured in m_before. Commands check a right, bring the table into edit with retries and set
 * fields, while m_recording and m_synchronising keep those writes out of the history. Every way of
 * closing ends in closeDown(), which runs once, gives the handlers back, drops the event hooks and
 * closes the two lookup tables.
 */
#include "dlginsp.h"

#include "acftinsprules.h"
#include "dlgmovecomp.h"
#include "maintenancehistory.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/rightchecks.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/clock.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/handover.h"
#include "platform/ui/helpviewer.h"
#include "schema/tables.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QVBoxLayout>

#include <iterator>

namespace wg {

using namespace tbl::ACFTINSP;

namespace {
constexpr int kHelpContext = 1009;
constexpr QLatin1StringView kDaysRemaining("Days_Rem"); // the inspection rules' calculated field
// Name of the calculated field added to the GAMA lookup; it holds the text each entry shows in the
// index combo.
constexpr QLatin1StringView kGamaShown("Shown");

// The five times whose changes by hand the history keeps, in the order of the handlers.
const QLatin1StringView kTimes[] = {Comp_Hrs, Comp_Cyc, Insp_Date, Insp_Hrs, Insp_Cyc};

// A computed figure: aqua with black text, white on red when it warns.
void paintWarning(QWidget* control, bool warn)
{
    // The control's own palette is copied so that only the Base and Text roles change and all
    // others are kept.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, warn ? QColor(Qt::red) : ui::readOnlyColour());
    palette.setColor(QPalette::Text, warn ? QColor(Qt::white) : QColor(Qt::black));
    control->setPalette(palette);
}
} // namespace

TdlgInsp::TdlgInsp(TdmOps& ops, InspectionRules& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
    , m_items(ops.table(QStringLiteral("tblAcftInsp")))
    , m_source(&ops.source(QStringLiteral("dtsAcftInsp")))
{
    setObjectName(QStringLiteral("dlgInsp"));
    // Inserting decides two things for the whole dialog: the times start unlocked, and Cancel is
    // enabled.
    const bool inserting = m_items.state() == db::Table::State::Insert;
    // Read once, so labels, visible buttons and history wording keep this kind for the dialog's
    // life.
    m_component = m_items.field(Component)->asBoolean();
    m_timesUnlocked = inserting;

    // The reference lists, read while the dialog is open.
    const auto lookup = [this](QLatin1StringView table, QLatin1StringView index) {
        // Parented to the dialog so each table is deleted with it; closeDown() closes them first.
        auto* t = new db::Table(m_ops.adcOps(), table, this);
        t->setIndexName(index);
        t->setReadOnly(true);
        return t;
    };
    m_actions = lookup(tbl::ACTION::TableName, tbl::ACTION::Tag_PRIMARY);
    m_gama = lookup(tbl::GAMA::TableName, tbl::GAMA::Tag_INDEX);
    // A 120-character field that the handler below fills per record, e.g. index "05", chapter
    // "10", section "Limits" gives "05  10 - Limits".
    m_gama->addCalculatedField(kGamaShown, db::FieldType::Character, 120);
    m_gama->events.onCalcFields.add(db::EventPhase::Window, [](db::Table& t) {
        t.field(kGamaShown)
            ->setValue(QStringLiteral("%1  %2 - %3")
                           .arg(t.field(tbl::GAMA::Index)->asString(), t.field(tbl::GAMA::Chapter)->asString(),
                                t.field(tbl::GAMA::Section)->asString()));
    }, this);
    guarded([this] {
        m_actions->open();
        m_gama->open();
    });

    // The editor of a field's type; '+' and '-' step only what may be typed into now.
    const auto field = [this](QWidget* parent, QLatin1StringView name, int width) {
        // A name the table does not have gets a plain character editor instead of failing.
        const db::Field* f = m_items.findField(name);
        const db::FieldType type = f ? f->type() : db::FieldType::Character;
        ui::DBEdit* e = type == db::FieldType::Date ? new ui::DBDateEdit(parent)
                        : db::isNumericType(type)   ? static_cast<ui::DBEdit*>(new ui::DBNumericEdit(parent))
                                                    : new ui::DBEdit(parent);
        // edit() finds editors by this "edt" prefix plus the field name, so paintDue, the locking
        // loops and the time list all depend on it.
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(m_source, name);
        e->setMinimumWidth(width);
        // The field is looked up again on each step, and a link that is read-only at that moment
        // ignores '+' and '-'.
        e->onStep = [this, e](int sign) {
            db::Field* stepped = e->link().field();
            if (stepped && !e->link().readOnly())
                m_ops.IncDecField(*stepped, sign, StepControl::DataEdit);
        };
        return e;
    };

    auto* layout = new QVBoxLayout(this);
    m_navigator = new ui::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navInsp"));
    m_navigator->setSource(m_source);
    m_navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Insert,
                                    ui::DBNavigator::Delete, ui::DBNavigator::Edit, ui::DBNavigator::Post,
                                    ui::DBNavigator::Cancel, ui::DBNavigator::Who});
    m_navigator->onInsert = [this] { newItem(); };
    m_navigator->onDelete = [this] { deleteItem(); };
    m_navigator->onEdit = [this] { editItem(); };
    m_navigator->onPost = [this] { postItem(); };
    m_navigator->onCancel = [this] { cancelItem(); };
    m_navigator->onWho = [this] { ShowModifiedBy(&m_items); };
    m_navigator->addRecordKeys(this);
    layout->addWidget(m_navigator);

    auto* identity = new QGridLayout;
    identity->addWidget(new QLabel(tr("System"), this), 0, 0);
    auto* system = new ui::DBComboBox(this);
    system->setObjectName(QStringLiteral("cbxSystem_No"));
    // The stored values 0 to 4 are the System_No that takeSystemTimes() passes to SystemTotals.
    system->setItems({tr("Airframe"), tr("Engine 1"), tr("Engine 2"), tr("Engine 3"), tr("Engine 4")},
                     QVariantList{0, 1, 2, 3, 4});
    system->bind(m_source, System_No);
    identity->addWidget(system, 0, 1);
    identity->addWidget(new QLabel(tr("ATA/GAMA Index"), this), 0, 2);
    auto* gama = new ui::DBLookupCombo(this);
    gama->setObjectName(QStringLiteral("cbxGAMA_Index"));
    gama->bind(m_source, GAMA_Index);
    // Allows an item to have no index.
    gama->setAllowEmpty(true);
    gama->setLookup(m_gama, tbl::GAMA::Index, kGamaShown);
    gama->setMinimumWidth(260);
    identity->addWidget(gama, 0, 3);
    auto* name = new QLabel(m_component ? tr("Component Name") : tr("Inpection Name"), this);
    name->setObjectName(QStringLiteral("lblComp_Name"));
    identity->addWidget(name, 1, 0);
    identity->addWidget(field(this, Comp_Name, 300), 1, 1, 1, 3);
    identity->addWidget(new QLabel(tr("AWD/Component ID"), this), 2, 0);
    identity->addWidget(field(this, Comp_ID, 200), 2, 1, 1, 3);
    layout->addLayout(identity);

    auto* interval = new QHBoxLayout;
    auto* action = new ui::DBLookupCombo(this);
    action->setObjectName(QStringLiteral("cbxAction"));
    action->bind(m_source, Action);
    action->setLookup(m_actions, tbl::ACTION::Action, tbl::ACTION::Description);
    action->setMinimumWidth(160);
    auto* at = new QLabel(tr("at..."), this);
    at->setObjectName(QStringLiteral("lblAt"));
    auto* every = new QLabel(tr("Inspect every..."), this);
    every->setObjectName(QStringLiteral("lblInspectEvery"));
    // Components show the action combo and "at..."; inspections show "Inspect every..." instead.
    action->setVisible(m_component);
    at->setVisible(m_component);
    every->setVisible(!m_component);
    interval->addWidget(action);
    interval->addWidget(at);
    interval->addWidget(every);
    interval->addWidget(field(this, Freq_Hrs, 60));
    interval->addWidget(new QLabel(tr("Hours"), this));
    interval->addWidget(field(this, Freq_Cyc, 60));
    interval->addWidget(new QLabel(tr("Cycles"), this));
    interval->addWidget(field(this, Freq_Int, 40));
    auto* unit = new ui::DBComboBox(this);
    unit->setObjectName(QStringLiteral("cbxFreq_DM"));
    // Freq_DM stores "D" or "M", shown as Days or Months.
    unit->setItems({tr("Days"), tr("Months")}, {QStringLiteral("D"), QStringLiteral("M")});
    unit->bind(m_source, Freq_DM);
    interval->addWidget(unit);
    interval->addStretch(1);
    layout->addLayout(interval);

    auto* times = new QGroupBox(this);
    auto* grid = new QGridLayout(times);
    grid->addWidget(new QLabel(tr("Hours"), times), 0, 1);
    grid->addWidget(new QLabel(tr("Cycles"), times), 0, 2);
    grid->addWidget(new QLabel(tr("Date"), times), 0, 3);
    auto* totals = new QLabel(m_component ? tr("Comp. Totals") : tr("System Totals"), times);
    totals->setObjectName(QStringLiteral("lblTotals"));
    grid->addWidget(totals, 1, 0);
    grid->addWidget(field(times, Comp_Hrs, 70), 1, 1);
    grid->addWidget(field(times, Comp_Cyc, 70), 1, 2);
    auto* last = new QLabel(m_component ? tr("Last Action") : tr("Last Insp."), times);
    last->setObjectName(QStringLiteral("lblLast"));
    grid->addWidget(last, 2, 0);
    grid->addWidget(field(times, Insp_Hrs, 70), 2, 1);
    grid->addWidget(field(times, Insp_Cyc, 70), 2, 2);
    grid->addWidget(field(times, Insp_Date, 95), 2, 3);
    grid->addWidget(new QLabel(tr("Next Due"), times), 3, 0);
    grid->addWidget(field(times, Insp_Due_Hrs, 70), 3, 1);
    grid->addWidget(field(times, Insp_Due_Cyc, 70), 3, 2);
    grid->addWidget(field(times, Insp_Due_Date, 95), 3, 3);
    grid->addWidget(new QLabel(tr("Remaining"), times), 4, 0);
    grid->addWidget(field(times, Hrs_Rem, 70), 4, 1);
    grid->addWidget(field(times, Cyc_Rem, 70), 4, 2);
    grid->addWidget(field(times, kDaysRemaining, 95), 4, 3);
    grid->addWidget(new QLabel(tr("days"), times), 4, 4);
    layout->addWidget(times);

    layout->addWidget(new QLabel(tr("Notes"), this));
    auto* notes = new ui::DBMemo(this);
    notes->setObjectName(QStringLiteral("memNotes"));
    notes->bind(m_source, Notes);
    layout->addWidget(notes, 1);

    auto* commands = new QHBoxLayout;
    // Each button runs its member function inside guarded(), and autoDefault is off so Enter does
    // not fire a command.
    const auto command = [this, commands](const QString& text, const char* objectName, void (TdlgInsp::*run)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        commands->addWidget(b);
        return b;
    };
    m_record = command(m_component ? tr("Record Action") : tr("Record Inspection"), "btnRecord", &TdlgInsp::recordDone);
    m_sync = command(tr("Synchronize"), "btnSync", &TdlgInsp::synchronize);
    m_move = command(tr("Move"), "btnMove", &TdlgInsp::moveComponent);
    m_duplicate = command(tr("Duplicate"), "btnDuplicate", &TdlgInsp::duplicateItem);
    m_sync->setVisible(!m_component);
    m_move->setVisible(m_component);
    commands->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setEnabled(inserting); // a stored item is left with OK, its edits posted
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Routed to this class's reject(), which keeps edits when Cancel is disabled.
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgInsp::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    commands->addWidget(buttons);
    layout->addLayout(commands);

    // An inspection's times are brought up to the aircraft's with Ctrl+S or Ctrl+F4 as well.
    for (QKeyCombination key : {Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_F4}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // For a component the shortcuts do nothing.
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (!m_component)
                guarded([this] { synchronize(); });
        });
    }

    // The computed figures are never opened; the five times open by a double click while
    // they are locked, and their values on entering are the history's "from".
    for (QLatin1StringView computed : {Insp_Due_Hrs, Insp_Due_Cyc, Insp_Due_Date, Hrs_Rem, Cyc_Rem, kDaysRemaining})
        if (ui::DBEdit* e = edit(computed)) {
            // Locked and not unlockable, so a double click never opens a computed figure;
            // ClickFocus keeps them out of the Tab order.
            e->link().locked = true;
            e->link().unlockable = false;
            e->setFocusPolicy(Qt::ClickFocus);
        }
    for (QLatin1StringView time : kTimes)
        if (ui::DBEdit* e = edit(time)) {
            // The list drives setTimesUnlocked(), and the event filter refreshes m_before when one
            // of these editors gains focus.
            m_timeEdits << e;
            e->installEventFilter(this);
        }
    // Applies the starting state: open while inserting, locked otherwise.
    setTimesUnlocked(m_timesUnlocked);

    // Must run before any edit; giveHandlersBack() in closeDown() undoes it.
    installHandlers();
    // Entering edit refreshes the history's "from" values, and moving to another record locks the
    // times again.
    m_items.events.afterEdit.add(db::EventPhase::Window, [this](db::Table&) { captureBefore(); }, this);
    m_items.events.afterScroll.add(db::EventPhase::Window, [this](db::Table&) { setTimesUnlocked(false); }, this);
    // Table state or data changes from the module re-enable or disable the command buttons.
    connect(&ops, &TdmOps::AcftInspOnStateChange, this, &TdlgInsp::updateState);
    connect(&ops, &TdmOps::AcftInspOnDataChange, this, &TdlgInsp::updateState);
    // Connected after the controls, so that the warnings are painted over their colours.
    connect(m_source, &db::DataSource::dataChanged, this, &TdlgInsp::paintDue);
    connect(m_source, &db::DataSource::stateChanged, this, &TdlgInsp::paintDue);

    // A tail field the table lacks leaves the title without a number.
    const db::Field* tail = ops.table(QStringLiteral("tblAircraft")).findField(tbl::AIRCRAFT::Acft_ID);
    const QString tailNumber = tail ? tail->asString().trimmed() : QString();
    setWindowTitle(m_component ? tr("Aircraft Component Record: %1").arg(tailNumber)
                               : tr("Aircraft Inspection Record: %1").arg(tailNumber));

    // Captured before anything is typed, so the first change already has a "from".
    captureBefore();
    // A newly inserted component gets its "new component" history line at once.
    if (inserting && m_component)
        guarded([this] { AppendHistory(m_items, NewComponentLine()); });
    updateState();
    paintDue();
}

TdlgInsp::~TdlgInsp()
{
    closeDown();
}

ui::DBEdit* TdlgInsp::edit(QAnyStringView field) const
{
    // Returns null when the field has no editor; every caller checks for that.
    return findChild<ui::DBEdit*>(QStringLiteral("edt") + field.toString());
}

void TdlgInsp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the System combo on each show.
    if (auto* system = findChild<QWidget*>(QStringLiteral("cbxSystem_No")))
        system->setFocus();
}

bool TdlgInsp::eventFilter(QObject* watched, QEvent* event)
{
    // qobject_cast yields null for watched objects that are not DBEdits, and the list never
    // contains null, so other widgets pass straight through.
    if (event->type() == QEvent::FocusIn && m_timeEdits.contains(qobject_cast<ui::DBEdit*>(watched)))
        captureBefore();
    // The event is never consumed, so the editor still takes focus.
    return QDialog::eventFilter(watched, event);
}

// ---- the history of the five times -----------------------------------------------------

void TdlgInsp::installHandlers()
{
    using Handler = void (TdlgInsp::*)(db::Field&);
    // Order must match kTimes: the handler at index i is installed on field kTimes[i].
    const Handler own[] = {&TdlgInsp::totalHoursChanged, &TdlgInsp::totalCyclesChanged, &TdlgInsp::lastDateChanged,
                           &TdlgInsp::lastHoursChanged, &TdlgInsp::lastCyclesChanged};
    for (std::size_t i = 0; i < std::size(kTimes); ++i) {
        db::Field* f = m_items.field(kTimes[i]);
        // The replaced handler is kept only for restoring; it is not called while this dialog's
        // handler is installed.
        m_givenHandlers[i] = f->onChange;
        // Each field now calls this dialog's own handler for that time.
        f->onChange = [this, handler = own[i]](db::Field& changed) { (this->*handler)(changed); };
    }
    m_handlersInstalled = true;
}

void TdlgInsp::giveHandlersBack()
{
    // std::exchange makes the restore run once; later calls return at once.
    if (!std::exchange(m_handlersInstalled, false))
        return;
    for (std::size_t i = 0; i < std::size(kTimes); ++i)
        m_items.field(kTimes[i])->onChange = m_givenHandlers[i];
}

void TdlgInsp::captureBefore()
{
    // With the table inactive, the previous values are kept.
    if (!m_items.isActive())
        return;
    m_before.compHrs = m_items.field(Comp_Hrs)->asFloat();
    m_before.compCyc = m_items.field(Comp_Cyc)->asInteger();
    m_before.inspDate = m_items.field(Insp_Date)->asDate();
    m_before.inspHrs = m_items.field(Insp_Hrs)->asFloat();
    m_before.inspCyc = m_items.field(Insp_Cyc)->asInteger();
}

void TdlgInsp::totalHoursChanged(db::Field& field)
{
    // Due figures are recalculated on every change. History is skipped while synchronising, while
    // unlocked, or when the value is unchanged: 100.0 to 100.0 writes nothing, while 100.0 to
    // 112.5 writes a line with both values.
    CalcInspDue(field.table());
    if (m_synchronising || m_timesUnlocked || field.asFloat() == m_before.compHrs)
        return;
    InsertHistory(field.table(), TotalHoursChangedLine(m_component, m_before.compHrs, field.asFloat()));
}

void TdlgInsp::totalCyclesChanged(db::Field& field)
{
    CalcInspDue(field.table());
    if (m_synchronising || m_timesUnlocked || field.asInteger() == m_before.compCyc)
        return;
    InsertHistory(field.table(), TotalCyclesChangedLine(m_component, m_before.compCyc, field.asInteger()));
}

void TdlgInsp::lastDateChanged(db::Field& field)
{
    CalcInspDue(field.table());
    // Suppressed while recording rather than while synchronising, because recordDone() writes its
    // own single line for the new date.
    if (m_recording || m_timesUnlocked || field.asDate() == m_before.inspDate)
        return;
    InsertHistory(field.table(), LastDateChangedLine(m_component, m_before.inspDate, field.asDate()));
}

void TdlgInsp::lastHoursChanged(db::Field& field)
{
    // Unlike the totals handlers, an unchanged value returns before recalculating.
    if (field.asFloat() == m_before.inspHrs)
        return;
    CalcInspDue(field.table());
    if (!m_recording && !m_timesUnlocked)
        InsertHistory(field.table(), LastHoursChangedLine(m_component, m_before.inspHrs, field.asFloat()));
}

void TdlgInsp::lastCyclesChanged(db::Field& field)
{
    if (field.asInteger() == m_before.inspCyc)
        return;
    CalcInspDue(field.table());
    if (!m_recording && !m_timesUnlocked)
        InsertHistory(field.table(), LastCyclesChangedLine(m_component, m_before.inspCyc, field.asInteger()));
}

void TdlgInsp::setTimesUnlocked(bool unlocked)
{
    // An editor is writable only when unlocked and the link is editing and not otherwise
    // read-only; its colours are repainted to match.
    m_timesUnlocked = unlocked;
    for (ui::DBEdit* e : std::as_const(m_timeEdits)) {
        e->link().locked = !unlocked;
        e->setReadOnly(e->link().readOnly() || !e->link().editing());
        ui::paintRecordState(e, e->link());
    }
}

// ---- commands -----------------------------------------------------------------------------

void TdlgInsp::recordDone()
{
    // Nothing to act on when the table is neither editing nor holding a record.
    if (!m_items.isEditing() && m_items.isEmpty())
        return;
    if (!CheckRight(m_ops, Right::AMMod))
        return;
    const QString question =
        m_component ? tr("The Last Action Date will be set to today's date, and the Hours and Cycles will be set to "
                         "match the Component Totals.")
                    : tr("The Last Inspection Date will be set to today's date, and the Hours and Cycles will be set "
                         "to match the System Totals.");
    if (!dialogs().askOkCancel(MessageTone::Question, question))
        return;
    // An edit in progress is handed over first; otherwise the record is refreshed and edit is
    // retried.
    if (m_items.isEditing()) {
        if (!ui::handOverPending(m_items))
            return;
    } else {
        // The totals may have moved on at another workstation since the item was read.
        m_items.refresh();
        if (!EditWithRetry(m_items, 2, true))
            return;
    }
    // Held until return, so the handlers for the last date, hours and cycles add no lines and the
    // RecordedLine below is the only history. For example, totals of 1250.3 hours and 840 cycles
    // become the last hours and cycles, dated today.
    const QScopedValueRollback recording(m_recording, true);
    const QDate today = os::Clock::nowLocal().date();
    // Each setValue fires the installed handlers, which recalculate the due figures.
    m_items.field(Insp_Hrs)->setValue(m_items.field(Comp_Hrs)->value());
    m_items.field(Insp_Cyc)->setValue(m_items.field(Comp_Cyc)->value());
    m_items.field(Insp_Date)->setValue(today);
    AppendHistory(m_items, RecordedLine(m_component, today, m_items.field(Comp_Hrs)->asFloat(),
                                        m_items.field(Comp_Cyc)->asInteger()));
}

void TdlgInsp::synchronize()
{
    if (!m_items.isEditing() && m_items.isEmpty())
        return;
    if (!CheckRight(m_ops, Right::AMMod))
        return;
    // The right is checked here; takeSystemTimes() itself asks for none.
    takeSystemTimes();
}

void TdlgInsp::takeSystemTimes()
{
    // Set before edit begins so the totals handlers write no history; the rollback clears it on
    // every return.
    const QScopedValueRollback synchronising(m_synchronising, true);
    if (!m_items.isEditing() && !EditWithRetry(m_items, 2, true))
        return;
    const auto totals = SystemTotals(m_ops.table(QStringLiteral("tblAircraft")), m_items.field(System_No)->asInteger());
    if (!totals)
        return; // the APU's totals are not kept on the aircraft
    m_items.field(Comp_Hrs)->setValue(totals->first);
    m_items.field(Comp_Cyc)->setValue(totals->second);
}

void TdlgInsp::newItem()
{
    if (!CheckRight(m_ops, Right::AMIns))
        return;
    // Saved so that a throwing NewMaintItem restores the old lock state. After success the times
    // stay unlocked until a scroll or cancel locks them.
    const bool wasUnlocked = m_timesUnlocked;
    // Unlocked first: the new item's times are set without history.
    setTimesUnlocked(true);
    try {
        m_rules.NewMaintItem(false);
    } catch (...) {
        setTimesUnlocked(wasUnlocked);
        throw;
    }
    // The component's history line is added only after the new item exists.
    if (m_component)
        AppendHistory(m_items, NewComponentLine());
}

void TdlgInsp::duplicateItem()
{
    if (!m_items.isEditing() && m_items.isEmpty())
        return;
    if (!CheckRight(m_ops, Right::AMIns))
        return;
    if (!dialogs().askYesNo(MessageTone::Question,
                            m_component ? tr("Duplicate displayed Component?") : tr("Duplicate displayed Inspection?")))
        return;
    // Pending edits are posted and the sticky edit is cleared before the copy is made.
    if (m_items.isEditing()) {
        m_ops.SetStickyEdit(m_items, false);
        m_items.post();
    }
    // The busy cursor stays for the rest of the function, including the duplication.
    BusyCursor busy;
    const bool wasUnlocked = m_timesUnlocked;
    setTimesUnlocked(true);
    try {
        m_rules.NewMaintItem(true);
    } catch (...) {
        setTimesUnlocked(wasUnlocked);
        throw;
    }
}

void TdlgInsp::deleteItem()
{
    if (m_items.isEmpty())
        return;
    if (!CheckRight(m_ops, Right::AMDel))
        return;
    if (!ConfirmErase(tr("the selected component/inspection record"), false))
        return;
    DeleteWithRetry(m_items, 2, true);
}

void TdlgInsp::editItem()
{
    if (m_items.isEmpty())
        return;
    // Sticky edit is set only when both the right check and the edit succeed.
    if (CheckRight(m_ops, Right::AMMod) && EditWithRetry(m_items, 2, true))
        m_ops.SetStickyEdit(m_items, true);
}

void TdlgInsp::postItem()
{
    // Sticky edit is cleared before posting.
    m_ops.SetStickyEdit(m_items, false);
    m_items.post();
}

void TdlgInsp::cancelItem()
{
    if (!ConfirmCancelChanges())
        return;
    // The times are locked again before the edit is cancelled.
    setTimesUnlocked(false);
    m_ops.SetStickyEdit(m_items, false);
    m_items.cancel();
}

void TdlgInsp::moveComponent()
{
    // Only components can be moved.
    if (!m_component || (!m_items.isEditing() && m_items.isEmpty()))
        return;
    if (!CheckRight(m_ops, Right::AMMod))
        return;
    if (m_items.isEditing()) {
        m_ops.SetStickyEdit(m_items, false);
        m_items.post();
    }
    TdlgMoveComp move(m_ops, this);
    // The QPointer becomes null when the move dialog is destroyed at the end of this function, so
    // CloseForIdle forwards to it only while exec() runs.
    m_moveDialog = &move;
    move.exec();
}

// ---- state and colours -----------------------------------------------------------------------

void TdlgInsp::updateState()
{
    // The commands need an active table that is editing or holds a record.
    const bool any = m_items.isActive() && (m_items.isEditing() || !m_items.isEmpty());
    for (QPushButton* b : {m_record, m_sync, m_move, m_duplicate})
        b->setEnabled(any);
}

void TdlgInsp::paintDue()
{
    if (!m_items.isActive())
        return;
    // Each remaining figure turns red when RemainingDueSoon says so, and the due date turns red
    // when the rules report it reached.
    for (QLatin1StringView name : {kDaysRemaining, Hrs_Rem, Cyc_Rem}) {
        ui::DBEdit* e = edit(name);
        const db::Field* f = m_items.findField(name);
        if (e && f)
            paintWarning(e, RemainingDueSoon(*f));
    }
    if (ui::DBEdit* due = edit(Insp_Due_Date))
        paintWarning(due, m_rules.InspDueReached());
}

// ---- closing ------------------------------------------------------------------------------------

bool TdlgInsp::postPending()
{
    // done() and CloseForIdle rely on this result: false stops done(), and makes CloseForIdle
    // cancel the edit instead.
    return guarded([this] {
        if (m_items.isActive() && m_items.isEditing()) {
            m_ops.SetStickyEdit(m_items, false);
            m_items.post();
        }
    });
}

void TdlgInsp::cancelAndClose()
{
    if (m_items.isActive() && m_items.isEditing()) {
        // If the user declines, the dialog stays open with its edits.
        if (!ConfirmCancelChanges())
            return;
        m_ops.SetStickyEdit(m_items, false);
        m_items.cancel();
    }
    setTimesUnlocked(false);
    done(QDialog::Rejected);
}

// Esc and closing the window also arrive here, not only the Cancel button.
void TdlgInsp::reject()
{
    // Without "Cancel" (a stored item) closing keeps what was typed.
    if (m_cancel->isEnabled())
        guarded([this] { cancelAndClose(); });
    else
        done(QDialog::Rejected);
}

void TdlgInsp::done(int result)
{
    // A failed post keeps the dialog open.
    if (!postPending())
        return;
    closeDown();
    QDialog::done(result);
}

void TdlgInsp::CloseForIdle()
{
    // While the move dialog runs, only it is closed; this dialog remains open.
    if (m_moveDialog) {
        m_moveDialog->CloseForIdle();
        return;
    }
    // If the post fails, the edit is cancelled so that the idle close still completes.
    if (!postPending())
        guarded([this] { m_items.cancel(); });
    closeDown();
    QDialog::done(QDialog::Rejected);
}

void TdlgInsp::closeDown()
{
    // Runs once; the destructor calls it again after done().
    if (std::exchange(m_closed, true))
        return;
    giveHandlersBack();
    m_items.events.removeFor(this);
    disconnect(&m_ops, nullptr, this, nullptr);
    disconnect(m_source, nullptr, this, nullptr);
    for (db::Table* list : {m_actions, m_gama}) {
        // Each list is closed on its own, so a failure on one still lets the other close.
        try {
            list->close();
        } catch (const std::exception&) {
        }
    }
}

} // namespace wg
