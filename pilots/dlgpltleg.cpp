/*
 * An editor for a pilot logbook record, bound through dtsPilotLog to the module's tblPilotLog and
 * browsable with a navigator. A local factory builds each control from its field's type and binds
 * it to the data source. The aircraft edit shows the tail number but stores the aircraft number.
 * Airports and aircraft that are not yet listed can be added from their own dialogs while typing.
 * An initialization record greys out the per-flight controls and lets the block and flight totals
 * be typed. State changes repaint the fixed lists and the Cancel button, and closing is subject to
 * the record-editing helper, which can keep the dialog open.
 */
#include "dlgpltleg.h"

#include "aircraft/aircraftrules.h"
#include "aircraft/dlgaircraft.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/loggedhourskey.h"
#include "datacore/lockretry.h"
#include "datacore/recordediting.h"
#include "datacore/lookuptable.h"
#include "datacore/pilotlogrules.h"
#include "datacore/rightchecks.h"
#include "lists/missingairport.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <tuple>

namespace wg {

using namespace tbl::PILOTLOG;

namespace {
// The help context passed to HelpViewer by the Help button.
constexpr int kHelpContext = 1037;

// The aircraft of an entry typed by its tail number: the edit shows the tail the entry's
// aircraft number looks up and stores the number of the tail typed (the window finds it).
class TailNumberEdit : public ui::DBEdit {
public:
    explicit TailNumberEdit(QWidget* parent)
        : ui::DBEdit(parent)
    {
        // Tails are typed and matched in upper case. valueFromText upper-cases as well, so pasted
        // text is covered too.
        setUpperCase(true);
    }

    void bindTail(db::DataSource* source)
    {
        // The edit is bound to Acft_No, so the stored value is a number and editText translates it
        // into a tail for display.
        bind(source, Acft_No);
        // Browsing shows a field's own text; connected after the edit's own refresh, this
        // puts the tail in place of the number.
        const auto showTail = [this] {
            // This is skipped while editing, so the tail the user is typing is not overwritten.
            if (db::Field* number = link().field(); number && !link().editing())
                setText(tailOf(*number));
        };
        connect(source, &db::DataSource::dataChanged, this, [this, showTail](db::Field* changed) {
            // A null field is treated like a change of the bound field, so record-wide refreshes
            // also bring the tail back.
            if (!changed || changed == link().field())
                showTail();
        });
        connect(source, &db::DataSource::stateChanged, this, showTail);
        // This covers the record that is already current when the edit is bound.
        showTail();
    }

protected:
    QString editText(const db::Field& field) const override { return tailOf(field); }
    // This yields the upper-cased tail, not a number. The window's onAccept (acceptAircraft)
    // replaces it with the aircraft number before it is stored.
    QVariant valueFromText(const QString& text) const override { return text.trimmed().toUpper(); }

private:
    static QString tailOf(const db::Field& number)
    {
        // Acft_ID is read by name from the number's own table, so the edit shows the tail of the
        // record that table is on. The result is empty when the table has no such field.
        const db::Field* tail = number.table().findField(QStringLiteral("Acft_ID"));
        return tail ? tail->asString() : QString();
    }
};

// Disabled controls of the initialization record stay grey whatever their record colours.
void greyOut(QWidget* holder)
{
    holder->setEnabled(false);
    holder->setStyleSheet(QStringLiteral("QLineEdit, QComboBox { background-color: palette(window); }"));
}
} // namespace

TdlgPltLeg::TdlgPltLeg(TdmOps& ops, AirportRules& airports, AircraftRules& aircraft, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_aircraftRules(aircraft)
    , m_editing(ops, ops.table(QStringLiteral("tblPilotLog")))
    , m_missingAirport(std::make_unique<MissingAirport>(ops, airports))
    , m_initial(ops.LogbookTag() == TLogbookTag::ltInitial)
{
    setObjectName(QStringLiteral("dlgPltLeg"));
    db::DataSource* source = &ops.source(QStringLiteral("dtsPilotLog"));
    db::Table& log = ops.table(QStringLiteral("tblPilotLog"));
    // Without a Name field, the title shows only its prefix.
    const db::Field* pilot = ops.table(QStringLiteral("tblPilots")).findField(QStringLiteral("Name"));
    setWindowTitle((m_initial ? tr("Initialization Record: ") : tr("Logbook Record: "))
                   + (pilot ? pilot->asString() : QString()));

    // The aircraft lookup resolves typed tails into aircraft numbers, and the delay lookup feeds
    // the delay list. Both are closed in the destructor.
    m_aircraftLookup =
        OpenLookupTable(ops.adcOps(), tbl::AIRCRAFT::TableName, tbl::AIRCRAFT::Tag_BYACFT_ID, {tbl::AIRCRAFT::Acft_ID}, this);
    m_delayLookup = OpenLookupTable(ops.adcOps(), tbl::DELAY::TableName, tbl::DELAY::Tag_PRIMARY,
                                    {tbl::DELAY::Delay, tbl::DELAY::Description}, this);

    // The editor of a field's type: dates and times typed behind their formats; "+" and "-"
    // step where the entry counts or dates something.
    const auto field = [this, source, &log](QWidget* parent, QLatin1StringView name, const QString& hint, bool steps,
                                            int width = 55) {
        const db::FieldType type = log.field(name)->type();
        // A Date field gets a date edit, a Time field a time edit, and any other field a plain
        // edit. The static_cast gives the conditional operator a common type.
        ui::DBEdit* e = type == db::FieldType::Date   ? new ui::DBDateEdit(parent)
                        : type == db::FieldType::Time ? static_cast<ui::DBEdit*>(new ui::DBTimeEdit(parent))
                                                      : new ui::DBEdit(parent);
        // Object names are "edt" plus the field name, which is how edit() finds a control.
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(source, name);
        e->setToolTip(hint);
        e->setMinimumWidth(width);
        if (steps) {
            // Time fields step by picture entry and other fields by data edit. IncDecField makes
            // the actual change to the bound field, by the sign of the key pressed.
            const StepControl control = type == db::FieldType::Time ? StepControl::PictureEntry : StepControl::DataEdit;
            e->onStep = [this, e, control](int sign) {
                if (db::Field* f = e->link().field())
                    m_ops.IncDecField(*f, sign, control);
            };
        }
        return e;
    };
    // A list of fixed codes.
    const auto list = [source](QWidget* parent, QLatin1StringView name, const QStringList& texts,
                               const QVariantList& codes) {
        auto* combo = new ui::DBComboBox(parent);
        combo->setObjectName(QStringLiteral("cbx") + QString(name));
        // Texts and codes pair up by position, so "Part-135" stores "135" and "Non-Commercial"
        // stores "NCT".
        combo->setItems(texts, codes);
        combo->bind(source, name);
        return combo;
    };
    // Controls that the initialization record disables sit in holders of their own.
    QList<QWidget*> perFlight;
    // Each holder is recorded in perFlight so the initialization branch near the end can grey out
    // all of them at once.
    const auto holder = [this, &perFlight] {
        auto* w = new QWidget(this);
        perFlight << w;
        return w;
    };

    auto* layout = new QVBoxLayout(this);

    auto* entry = new QHBoxLayout;
    auto* identity = new QGridLayout;
    identity->addWidget(new QLabel(tr("Date"), this), 0, 0);
    identity->addWidget(field(this, Dep_Date, tr("Departure date."), true, 95), 1, 0);
    identity->addWidget(new QLabel(tr("Aircraft"), this), 0, 1);
    auto* tail = new TailNumberEdit(this);
    tail->setObjectName(QStringLiteral("edtAcft_No"));
    tail->bindTail(source);
    tail->setToolTip(tr("Aircraft tail number."));
    tail->setMinimumWidth(90);
    // acceptAircraft turns the typed tail into an aircraft number, and offers to add the aircraft
    // when its tail is missing.
    tail->onAccept = [this](QVariant& value) { return acceptAircraft(value); };
    identity->addWidget(tail, 1, 1);
    ui::DBEdit* type = field(this, QLatin1StringView("Acft_Type"), QString(), false, 70);
    // Acft_Type is shown but locked and skipped by focus, so it is never typed.
    type->link().lock();
    type->setFocusPolicy(Qt::NoFocus);
    identity->addWidget(type, 1, 2);
    entry->addLayout(identity);

    QWidget* route = holder();
    auto* routeGrid = new QGridLayout(route);
    routeGrid->setContentsMargins(0, 0, 0, 0);
    const std::tuple<const char*, QLatin1StringView, QString, bool> routeFields[] = {
        {QT_TR_NOOP("Flight #"), Flight_No, tr("Flight number (optional)."), false},
        {QT_TR_NOOP("From"), From, QString(), false},
        {QT_TR_NOOP("To"), To, QString(), false},
        {QT_TR_NOOP("TZ"), Zone, tr("Numeric time zone."), true}};
    int column = 0;
    for (const auto& [label, name, hint, steps] : routeFields) {
        routeGrid->addWidget(new QLabel(tr(label), route), 0, column);
        ui::DBEdit* e = field(route, name, hint, steps, name == Flight_No ? 80 : 55);
        if (name == From || name == To) {
            e->setUpperCase(true);
            // Missing airports are offered for adding with this dialog as the parent. An accepted
            // new airport puts its posted identifier into the field.
            e->onAccept = [this](QVariant& value) { return m_missingAirport->accept(value, this); };
        }
        routeGrid->addWidget(e, 1, column++);
    }
    entry->addWidget(route);
    entry->addStretch(1);
    layout->addLayout(entry);

    auto* timesBox = new QGroupBox(tr("Times"), this);
    auto* timesRow = new QHBoxLayout(timesBox);
    QWidget* clock = holder();
    auto* clockGrid = new QGridLayout(clock);
    clockGrid->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, QLatin1StringView> clockFields[] = {
        {QT_TR_NOOP("Out"), Time_Out}, {QT_TR_NOOP("Off"), Time_Off}, {QT_TR_NOOP("On"), Time_On}, {QT_TR_NOOP("In"), Time_In}};
    column = 0;
    for (const auto& [label, name] : clockFields) {
        clockGrid->addWidget(new QLabel(tr(label), clock), 0, column);
        clockGrid->addWidget(field(clock, name, QString(), true), 1, column++);
    }
    timesRow->addWidget(clock);
    auto* figures = new QGridLayout;
    const std::pair<const char*, QLatin1StringView> totals[] = {{QT_TR_NOOP("Block Time"), Block_Time},
                                                                {QT_TR_NOOP("Flight Time"), Flit_Time}};
    column = 0;
    for (const auto& [label, name] : totals) {
        figures->addWidget(new QLabel(tr(label), timesBox), 0, column);
        ui::DBEdit* e = field(timesBox, name, QString(), false);
        // Computed from the clock times, except for the totals an initialization record carries.
        if (!m_initial) {
            e->link().lock(true);
            // ClickFocus keeps these totals out of the Tab order while they can still be reached
            // with the mouse.
            e->setFocusPolicy(Qt::ClickFocus);
        }
        figures->addWidget(e, 1, column++);
    }
    timesRow->addLayout(figures);
    timesRow->addStretch(1);
    layout->addWidget(timesBox);

    auto* kind = new QGridLayout;
    kind->addWidget(new QLabel(tr("Type Of Time"), this), 0, 0);
    kind->addWidget(list(this, Type_Of_Time, {tr("Part-135"), tr("Part-121"), tr("Other Commercial"), tr("Non-Commercial")},
                         {QStringLiteral("135"), QStringLiteral("121"), QStringLiteral("OCT"), QStringLiteral("NCT")}),
                    1, 0);
    kind->addWidget(new QLabel(tr("Position"), this), 0, 1);
    kind->addWidget(list(this, Seat, {tr("PIC"), tr("SIC"), tr("Other")},
                         {QStringLiteral("PIC"), QStringLiteral("SIC"), QStringLiteral("OTH")}),
                    1, 1);
    auto* training = new ui::DBCheckBox(tr("Training"), this);
    training->setObjectName(QStringLiteral("chkTraining_Flight"));
    training->bind(source, Training_Flight);
    kind->addWidget(training, 1, 2);
    QWidget* delayHolder = holder();
    auto* delayGrid = new QVBoxLayout(delayHolder);
    delayGrid->setContentsMargins(0, 0, 0, 0);
    delayGrid->addWidget(new QLabel(tr("Departure Delay"), delayHolder));
    auto* delay = new ui::DBLookupCombo(delayHolder);
    delay->setObjectName(QStringLiteral("cbxDelay"));
    delay->bind(source, Delay);
    // The departure delay may be left empty.
    delay->setAllowEmpty(true);
    delay->setLookup(m_delayLookup, tbl::DELAY::Delay, kLookupShown);
    delay->setMinimumWidth(160);
    delayGrid->addWidget(delay);
    kind->addWidget(delayHolder, 0, 3, 2, 1);
    kind->setColumnStretch(4, 1);
    layout->addLayout(kind);

    auto* flying = new QGroupBox(this);
    auto* flyingGrid = new QGridLayout(flying);
    flyingGrid->addWidget(new QLabel(tr("Hours"), flying), 0, 1);
    flyingGrid->addWidget(new QLabel(tr("T/O"), flying), 0, 2);
    flyingGrid->addWidget(new QLabel(tr("Ldg"), flying), 0, 3);
    const std::tuple<const char*, QLatin1StringView, QLatin1StringView, QLatin1StringView> periods[] = {
        {QT_TR_NOOP("Day"), Day_Hrs, Day_TO, Day_Ldg}, {QT_TR_NOOP("Night"), Nit_Hrs, Nit_TO, Nit_Ldg}};
    int row = 1;
    for (const auto& [label, hours, takeoffs, landings] : periods) {
        flyingGrid->addWidget(new QLabel(tr(label), flying), row, 0);
        ui::DBEdit* h = field(flying, hours, QString(), false);
        // Hour fields have no stepping; LoggedHoursKey handles their keys instead.
        h->onKey = [this, h](QKeyEvent* key) { return LoggedHoursKey(m_ops, *h, key); };
        flyingGrid->addWidget(h, row, 1);
        flyingGrid->addWidget(field(flying, takeoffs, QString(), true, 40), row, 2);
        flyingGrid->addWidget(field(flying, landings, QString(), true, 40), row, 3);
        ++row;
    }
    flyingGrid->addWidget(new QLabel(tr("IFR"), flying), 0, 4);
    ui::DBEdit* ifr = field(flying, IFR_Hrs, QString(), false);
    ifr->onKey = [this, ifr](QKeyEvent* key) { return LoggedHoursKey(m_ops, *ifr, key); };
    flyingGrid->addWidget(ifr, 1, 4);
    auto* approaches = new QGroupBox(tr("Approaches"), flying);
    auto* approachGrid = new QGridLayout(approaches);
    approachGrid->addWidget(new QLabel(tr("Qty"), approaches), 0, 0);
    approachGrid->addWidget(field(approaches, Apch, QString(), true, 40), 1, 0);
    QWidget* approachType = holder();
    auto* approachTypeGrid = new QVBoxLayout(approachType);
    approachTypeGrid->setContentsMargins(0, 0, 0, 0);
    approachTypeGrid->addWidget(new QLabel(tr("Type"), approachType));
    const QStringList approachKinds{QStringLiteral("ILS"), QStringLiteral("VOR"), QStringLiteral("GPS"),
                                    QStringLiteral("NDB"), QStringLiteral("LOC"), QStringLiteral("LOC-BC"),
                                    QStringLiteral("ASR")};
    // Approach types have no separate codes, so an empty codes list is passed.
    approachTypeGrid->addWidget(list(approachType, Apch_Type, approachKinds, {}));
    approachGrid->addWidget(approachType, 0, 1, 2, 1);
    flyingGrid->addWidget(approaches, 0, 5, 3, 1);
    flyingGrid->addWidget(new QLabel(tr("Hold"), flying), 0, 6);
    flyingGrid->addWidget(field(flying, Hold, QString(), true, 40), 1, 6);
    flyingGrid->setColumnStretch(7, 1);
    layout->addWidget(flying);

    layout->addWidget(new QLabel(tr("Remarks"), this));
    auto* remarks = new ui::DBMemo(this);
    remarks->setObjectName(QStringLiteral("memNotes"));
    remarks->bind(source, Notes);
    remarks->setMaximumHeight(80);
    layout->addWidget(remarks, 1);

    auto* bottom = new QHBoxLayout;
    m_navigator = new ui::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navPilotLog"));
    m_navigator->setSource(source);
    m_navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Insert,
                                    ui::DBNavigator::Delete, ui::DBNavigator::Edit, ui::DBNavigator::Post,
                                    ui::DBNavigator::Cancel, ui::DBNavigator::Who});
    // The navigator's editing actions go through m_editing, which checks CanModifyPilot first.
    m_editing.wire(*m_navigator, [this] { return CanModifyPilot(m_ops); });
    // Insert and delete are replaced by insertEntry and deleteEntry, which add the date default
    // and the erase confirmation.
    m_navigator->onInsert = [this] { insertEntry(); };
    m_navigator->onDelete = [this] { deleteEntry(); };
    m_navigator->addRecordKeys(this);
    bottom->addWidget(m_navigator);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // The button is kept so followState can enable it only while the record is new.
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel goes through the overridden reject, so a pending change is dealt with before the
    // dialog closes.
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgPltLeg::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // Totals brought forward have no clock times, places, delay or approach kind.
    if (m_initial)
        for (QWidget* w : std::as_const(perFlight))
            greyOut(w);

    // The connection is kept so done() can cut it once the close is certain.
    m_stateHook = connect(&ops, &TdmOps::PilotLogOnStateChange, this, &TdlgPltLeg::followState);
    // Paints once for the state that is already current.
    followState();
    edit(Dep_Date)->setFocus();
}

TdlgPltLeg::~TdlgPltLeg()
{
    // The lookup tables opened in the constructor are closed here, before the dialog's children
    // are destroyed.
    m_aircraftLookup->close();
    m_delayLookup->close();
}

// Returns null when no edit carries that field name.
ui::DBEdit* TdlgPltLeg::edit(const QString& field) const { return findChild<ui::DBEdit*>(QStringLiteral("edt") + field); }

void TdlgPltLeg::followState()
{
    // The edits and lists of the record paint their own state; the fixed lists are painted here.
    for (ui::DBComboBox* combo : findChildren<ui::DBComboBox*>())
        if (combo->isEnabled())
            ui::paintRecordState(combo, combo->link());
    // Cancel drops an entry only while it is new.
    m_cancel->setEnabled(m_ops.table(QStringLiteral("tblPilotLog")).state() == db::Table::State::Insert);
}

void TdlgPltLeg::insertEntry()
{
    if (!CanModifyPilot(m_ops))
        return;
    db::Table& log = m_ops.table(QStringLiteral("tblPilotLog"));
    log.checkBrowseMode();
    // A new entry goes on where the logbook ends, on the date of its last entry.
    QVariant date;
    // An empty log leaves the date null, so the new entry starts without a date. The date is read
    // before the insert because tblPilotLogInsert leaves the table on the new record.
    if (!log.isEmpty()) {
        log.last();
        date = log.field(Dep_Date)->value();
    }
    m_ops.pilotLog().tblPilotLogInsert();
    // This is set after the insert, so it overrides any Dep_Date the insert gave.
    log.field(Dep_Date)->setValue(date);
}

void TdlgPltLeg::deleteEntry()
{
    db::Table& log = m_ops.table(QStringLiteral("tblPilotLog"));
    // Deleting needs a record, the right and a confirmation, checked in that order and stopping at
    // the first that fails.
    if (!log.isEmpty() && CanModifyPilot(m_ops) && ConfirmErase(tr("the selected logbook record"), false))
        DeleteWithRetry(log, 2, true);
}

bool TdlgPltLeg::acceptAircraft(QVariant& value)
{
    const QString tail = value.toString().trimmed().toUpper();
    // A blank tail clears the aircraft instead of being refused.
    if (tail.isEmpty()) {
        value = QVariant();
        return true;
    }
    // A tail that is found is replaced by its Acft_No, so the field stores the aircraft number and
    // not the text typed.
    const QVariant number = m_aircraftLookup->lookup({QString(tbl::AIRCRAFT::Acft_ID)}, {tail}, tbl::AIRCRAFT::Acft_No);
    if (!number.isNull()) {
        value = number;
        return true;
    }
    // Unattended saves refuse a missing aircraft without asking.
    if (m_ops.AutoPosting || m_ops.CodeUpdate)
        return false;
    dialogs().beep();
    const QVariant added = addAircraft(tail);
    // Null means the dialog was cancelled or the aircraft group could not be opened, and the edit
    // then refuses the value.
    if (added.isNull())
        return false;
    value = added;
    return true;
}

QVariant TdlgPltLeg::addAircraft(const QString& tail)
{
    // Counted even when it fails: closed again whatever happens.
    const auto closeGroup = qScopeGuard([this] { m_ops.OpenAircraftGroup(false); });
    // A failed open returns null, and the scope guard still calls OpenAircraftGroup(false).
    if (!m_ops.OpenAircraftGroup(true))
        return {};
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    QVariant added;
    guarded([&] {
        m_aircraftRules.tblAircraftInsert();
        aircraft.field(tbl::AIRCRAFT::Acft_ID)->setValue(tail);
        // The dialog shows no aircraft number: the one given at the insert is the one kept.
        const QVariant number = aircraft.field(tbl::AIRCRAFT::Acft_No)->value();
        TdlgAircraft dialog(m_ops, this);
        if (dialog.exec() == QDialog::Accepted)
            added = number;
    });
    // A record left in edit or insert, after a cancelled dialog or an exception caught by guarded,
    // is dropped.
    if (aircraft.isEditing())
        aircraft.cancel();
    return added;
}

void TdlgPltLeg::reject()
{
    // drop decides whether a pending change may be abandoned. When it refuses, the dialog stays
    // open.
    if (m_editing.drop())
        QDialog::reject();
}

void TdlgPltLeg::done(int result)
{
    // done runs for OK and Cancel alike, and keep gets the final word on the pending record. False
    // leaves the dialog open with the state hook still connected.
    if (!m_editing.keep(*this))
        return;
    // The hook is cut only once the close is certain, so an aborted close keeps repainting on
    // state changes.
    QObject::disconnect(m_stateHook);
    QDialog::done(result);
}

} // namespace wg
