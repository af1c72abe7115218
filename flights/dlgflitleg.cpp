/*
 * A modal editor for one flight leg. It shows the route, times, crew rows and aircraft, fuel,
 * weight and overnight figures, all bound through the data module's "dtsFltLeg" source to the
 * "tblFltLeg" table. The constructor builds every control through one factory that names each edit
 * "edt" plus its field. Settings, label toggles, drag and drop, duty opening and the
 * computed-figure locking all find controls by those names afterwards. Editing goes through the
 * navigator or, for a new leg, OK and Cancel. The data module's leg signals refresh the caption
 * and the closed-flight state, and the button handlers run crew duplication and copying to later
 * legs inside guarded so errors are shown, not thrown.
 */
#include "dlgflitleg.h"

#include "dlgfltduty.h"
#include "flightrules.h"
#include "flightssubsystem.h"
#include "flightwindowrules.h"
#include "legrules.h"
#include "lists/missingairport.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/loggedhourskey.h"
#include "datacore/lockretry.h"
#include "datacore/lookuptable.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/iniout.h"
#include "platform/os/folders.h"
#include "schema/tables.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace wg {

using namespace tbl::FLTLEG;

namespace {
// The help topic opened by the Help button.
constexpr int kHelpContext = 1023;
// What a crew row shows after its pilot: field suffix and column title.
const std::pair<const char*, const char*> kCrewColumns[] = {
    {"Day_Hrs", QT_TRANSLATE_NOOP("wg::TdlgFlitLeg", "Day")},   {"Day_TO", "T"},   {"Day_Ldg", "L"},
    {"Nit_Hrs", QT_TRANSLATE_NOOP("wg::TdlgFlitLeg", "Night")}, {"Nit_TO", "T"},   {"Nit_Ldg", "L"},
    {"IFR_Hrs", QT_TRANSLATE_NOOP("wg::TdlgFlitLeg", "IFR")},   {"Apch", QT_TRANSLATE_NOOP("wg::TdlgFlitLeg", "Approaches")},
    {"Apch_Type", QT_TRANSLATE_NOOP("wg::TdlgFlitLeg", "Type")}, {"Hold", QT_TRANSLATE_NOOP("wg::TdlgFlitLeg", "Hld")}};
// The captain's entries "Duplicate Capt" copies.
const char* const kCaptainCopies[] = {"Day_Hrs", "Day_TO", "Day_Ldg", "Nit_Hrs", "Nit_TO",
                                      "Nit_Ldg", "IFR_Hrs", "Apch", "Apch_Type", "Hold"};
// Each crew seat's pilot field and the prefix its own fields carry. The prefix is also how drag
// setup recognises crew edits, and the order here is both the row order and the copy order.
const std::pair<QLatin1StringView, const char*> kSeats[] = {
    {Captain, "C_"}, {FirstOfficer, "F_"}, {ACM1, "A1_"}, {ACM2, "A2_"}};
// Each engine's hours and cycles, engine 1 first.
const std::pair<QLatin1StringView, QLatin1StringView> kEngines[] = {
    {E1_Hrs, E1_Cycles}, {E2_Hrs, E2_Cycles}, {E3_Hrs, E3_Cycles}, {E4_Hrs, E4_Cycles}};
} // namespace

// m_inserting is read once here, from the leg table's state when the dialog opens. It decides the
// navigator's visibility and whether Cancel is enabled.
TdlgFlitLeg::TdlgFlitLeg(TdmOps& ops, const FlightWindowRules& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
    , m_missingAirport(std::make_unique<MissingAirport>(ops, rules.airports))
{
    setObjectName(QStringLiteral("dlgFlitLeg"));
    db::DataSource* leg = &ops.source(QStringLiteral("dtsFltLeg"));
    db::Table& legs = ops.table(QStringLiteral("tblFltLeg"));
    m_inserting = legs.state() == db::Table::State::Insert;
    // The editor of a field's type: dates and times typed behind their formats.
    const auto field = [this, leg, &legs](QWidget* parent, QLatin1StringView name, int width = 70) {
        // The editor's type follows the field's type, so a date field gets date entry and a time
        // field gets time entry. Any other type gets a plain edit.
        const db::FieldType type = legs.field(name)->type();
        ui::DBEdit* e = type == db::FieldType::Date ? new ui::DBDateEdit(parent)
                        : type == db::FieldType::Time ? static_cast<ui::DBEdit*>(new ui::DBTimeEdit(parent))
                                                      : new ui::DBEdit(parent);
        // Every later lookup by name depends on this "edt" plus field naming, including settings,
        // toggling labels, the duty and hobbs hooks, and the locked figures.
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(leg, name);
        e->setMinimumWidth(width);
        // The step hook lets the data module increase or decrease the bound field by sign, e.g. +1
        // or -1.
        e->onStep = [this, e](int sign) { m_ops.IncDecField(*e->link().field(), sign, StepControl::DataEdit); };
        return e;
    };

    auto* layout = new QVBoxLayout(this);
    auto* line = new QGroupBox(this);
    auto* lineGrid = new QGridLayout(line);
    const std::pair<const char*, QLatin1StringView> lineFields[] = {
        {QT_TR_NOOP("Dep. Date"), Dep_Date}, {QT_TR_NOOP("Ops"), Ops_Code}, {QT_TR_NOOP("Release"), Release_No},
        {QT_TR_NOOP("From"), From},          {QT_TR_NOOP("To"), To},        {QT_TR_NOOP("TZ"), Zone},
        {QT_TR_NOOP("Pax"), Pax}};
    int column = 0;
    for (const auto& [label, name] : lineFields) {
        lineGrid->addWidget(togglingLabel(tr(label), line, {QStringLiteral("edt") + QString(name)}), 0, column);
        auto* e = field(line, name, name == Dep_Date ? 95 : 60);
        // Airports are typed in upper case, and a code that is accepted is first passed to
        // MissingAirport, which may act on an airport it does not know.
        if (name == From || name == To) {
            e->setUpperCase(true);
            e->onAccept = [this](QVariant& value) { return m_missingAirport->accept(value, this); };
        }
        lineGrid->addWidget(e, 1, column++);
    }
    layout->addWidget(line);

    auto* times = new QGroupBox(tr("Times"), this);
    auto* timeGrid = new QGridLayout(times);
    const std::tuple<const char*, QLatin1StringView, QLatin1StringView> timeFields[] = {
        {QT_TR_NOOP("Out"), Time_Out, Dep_Date}, {QT_TR_NOOP("Off"), Time_Off, Date_Off},
        {QT_TR_NOOP("On"), Time_On, Date_On},    {QT_TR_NOOP("In"), Time_In, Date_In},
        {QT_TR_NOOP("On Duty"), On_Time, On_Date}, {QT_TR_NOOP("Off Duty"), Off_Time, Off_Date}};
    column = 0;
    for (const auto& [label, time, date] : timeFields) {
        timeGrid->addWidget(new QLabel(tr(label), times), 0, column);
        timeGrid->addWidget(field(times, time, 55), 1, column);
        // The Out time's date is the departure date, already shown on the first row, so it gets no
        // second date edit.
        if (date != Dep_Date)
            timeGrid->addWidget(field(times, date, 95), 2, column);
        ++column;
    }
    const std::pair<const char*, QLatin1StringView> figures[] = {
        {QT_TR_NOOP("Block"), Block_Time}, {QT_TR_NOOP("Flight"), Flit_Time}, {QT_TR_NOOP("Sched Block"), Sched_Time},
        {QT_TR_NOOP("Sched Flight"), Sched_FTime}, {QT_TR_NOOP("Hobbs Start"), Hobbs_Out},
        {QT_TR_NOOP("Hobbs End"), Hobbs_In}, {QT_TR_NOOP("Distance (GC)"), QLatin1StringView("GCDist")}};
    for (const auto& [label, name] : figures) {
        timeGrid->addWidget(togglingLabel(tr(label), times, {QStringLiteral("edt") + QString(name)}), 0, column);
        auto* e = field(times, name, name == QLatin1String("GCDist") ? 100 : 55);
        timeGrid->addWidget(e, 1, column++);
    }
    auto* timeType = new ui::DBComboBox(times);
    timeType->setObjectName(QStringLiteral("cbxType_Of_Time"));
    timeType->setItems({tr("Part-135"), tr("Part-121"), tr("Part-91 Commecial"), tr("Part-91 Private"), tr("Other Commercial"),
                        tr("Non-Commercial")},
                       {QStringLiteral("135"), QStringLiteral("121"), QStringLiteral("91C"), QStringLiteral("91N"),
                        QStringLiteral("OCT"), QStringLiteral("NCT")});
    timeType->bind(leg, Type_Of_Time);
    // The type-of-time label and combo sit under the last two figure columns. They use column - 2
    // and column - 1 after the figure loop has advanced column past them.
    timeGrid->addWidget(new QLabel(tr("Type Of Time"), times), 2, column - 2);
    timeGrid->addWidget(timeType, 2, column - 1);
    layout->addWidget(times);

    // These four duty edits are marked so that a double click on any of them opens the duty dialog
    // through eventFilter.
    for (const char* duty : {"edtOn_Time", "edtOn_Date", "edtOff_Time", "edtOff_Date"})
        if (auto* e = findChild<QWidget*>(QString::fromLatin1(duty))) {
            e->setProperty("opensDuty", true);
            e->installEventFilter(this);
        }
    if (auto* hobbs = findChild<ui::DBEdit*>(QStringLiteral("edtHobbs_Out")))
        hobbs->onKey = [this, hobbs](QKeyEvent* key) { return hobbsStartKey(*hobbs, key); };

    auto* crew = new QGroupBox(tr("Crew"), this);
    auto* crewGrid = new QGridLayout(crew);
    // Crew columns start at 2, after the seat label in column 0 and the pilot in column 1. With
    // ten crew columns, TR lands in column 12 and NF in 13, which is why the button row below
    // spans 14 columns.
    column = 2;
    for (const auto& [suffix, title] : kCrewColumns)
        crewGrid->addWidget(new QLabel(tr(title), crew), 0, column++);
    crewGrid->addWidget(new QLabel(tr("TR"), crew), 0, column);
    crewGrid->addWidget(new QLabel(tr("NF"), crew), 0, column + 1);
    const char* const seatNames[] = {QT_TR_NOOP("Cap."), QT_TR_NOOP("F/O"), QT_TR_NOOP("CM1"), QT_TR_NOOP("CM2")};
    db::Table* pilots = OpenLookupTable(ops.adcOps(), tbl::PILOTS::TableName, tbl::PILOTS::Tag_BYLAST_NAME,
                                        {tbl::PILOTS::Last_Name}, this);
    int row = 1;
    for (const auto& [pilot, prefix] : kSeats) {
        // Picked by last name, stored as the pilot's number; under the edit's name the settings use.
        auto* who = new ui::DBLookupCombo(crew);
        who->setObjectName(QStringLiteral("edt") + QString(pilot));
        who->bind(leg, pilot);
        who->setAllowEmpty(true);
        who->setEditingOnly(true); // so never on a closed flight
        who->setLookup(pilots, tbl::PILOTS::Pilot_No, kLookupShown);
        who->setMinimumWidth(90);
        QStringList rowControls{QStringLiteral("edt") + QString(pilot)};
        for (const auto& [suffix, title] : kCrewColumns)
            rowControls << QStringLiteral("edt%1%2").arg(QLatin1String(prefix), QLatin1String(suffix));
        rowControls << QStringLiteral("chk%1Training").arg(QLatin1String(prefix))
                    << QStringLiteral("chk%1NotFlying").arg(QLatin1String(prefix));
        // Only the two additional crew rows may be hidden.
        crewGrid->addWidget(row > 2 ? togglingLabel(tr(seatNames[row - 1]), crew, rowControls)
                                    : new QLabel(tr(seatNames[row - 1]), crew),
                            row, 0);
        crewGrid->addWidget(who, row, 1);
        column = 2;
        for (const auto& [suffix, title] : kCrewColumns) {
            const QString name = QString::fromLatin1(prefix) + QLatin1String(suffix);
            auto* e = field(crew, QLatin1StringView(name.toLatin1()), 45);
            // Only the hours fields (day, night, IFR) get the logged-hours key handling.
            if (QByteArray(suffix).endsWith("_Hrs"))
                e->onKey = [this, e](QKeyEvent* key) { return LoggedHoursKey(m_ops, *e, key); };
            crewGrid->addWidget(e, row, column++);
        }
        for (const char* flag : {"Training", "NotFlying"}) {
            auto* box = new ui::DBCheckBox(QString(), crew);
            box->setObjectName(QStringLiteral("chk") + QLatin1String(prefix) + QLatin1String(flag));
            // The check box is bound to the prefix plus flag, e.g. "C_Training", and named "chk"
            // plus that, which matches the names rowControls expects.
            box->bind(leg, QString::fromLatin1(prefix) + QLatin1String(flag));
            crewGrid->addWidget(box, row, column++);
        }
        ++row;
    }
    auto* crewButtons = new QHBoxLayout;
    m_duplicate = new QPushButton(tr("Duplicate Capt"), crew);
    m_duplicate->setObjectName(QStringLiteral("btnDupCaptain"));
    connect(m_duplicate, &QPushButton::clicked, this, [this] { guarded([this] { duplicateCaptain(); }); });
    m_copyCrew = new QPushButton(tr("Copy Crew To Subsequent Legs"), crew);
    m_copyCrew->setObjectName(QStringLiteral("btnPropogateCrew"));
    connect(m_copyCrew, &QPushButton::clicked, this, [this] { guarded([this] { copyCrewToLaterLegs(); }); });
    crewButtons->addWidget(m_duplicate);
    crewButtons->addWidget(m_copyCrew);
    crewButtons->addStretch(1);
    crewGrid->addLayout(crewButtons, 5, 0, 1, 14);
    layout->addWidget(crew);

    auto* lower = new QHBoxLayout;
    const std::pair<const char*, std::vector<std::pair<const char*, QLatin1StringView>>> groups[] = {
        {QT_TR_NOOP("Aircraft"), {{QT_TR_NOOP("Airframe"), AF_Hrs}, {QT_TR_NOOP("Cycles"), AF_Ldgs},
                                  {QT_TR_NOOP("Engine-1"), E1_Hrs}, {QT_TR_NOOP("Cycles"), E1_Cycles},
                                  {QT_TR_NOOP("Engine-2"), E2_Hrs}, {QT_TR_NOOP("Cycles"), E2_Cycles},
                                  {QT_TR_NOOP("Engine-3"), E3_Hrs}, {QT_TR_NOOP("Cycles"), E3_Cycles},
                                  {QT_TR_NOOP("Engine-4"), E4_Hrs}, {QT_TR_NOOP("Cycles"), E4_Cycles}}},
        {QT_TR_NOOP("Fuel"), {{QT_TR_NOOP("Burn"), Fuel_Burn}, {QT_TR_NOOP("Quantity"), Fuel_Purchased},
                              {QT_TR_NOOP("Price"), Fuel_Price}, {QT_TR_NOOP("Tot Cost"), Fuel_Cost}}},
        {QT_TR_NOOP("W && B Info"), {{QT_TR_NOOP("T/O GW"), TotGW}, {QT_TR_NOOP("Max."), TotGW_Max},
                                     {QT_TR_NOOP("Ldg GW Act."), LdgGW}, {QT_TR_NOOP("Max."), LdgGW_Max},
                                     {QT_TR_NOOP("CG"), CG}, {QT_TR_NOOP("CG Limits Fwd."), CG_Fwd}, {QT_TR_NOOP("Aft."), CG_Aft}}},
        {QT_TR_NOOP("Overnight Allowance"), {{QT_TR_NOOP("No. Stays"), PD_Overnights}, {QT_TR_NOOP("Rate"), PD_Ov_Rate}}},
    };
    // Only the aircraft's own engines show figures (engine 1 always, as the counters fill it).
    const auto engineLacking = [engines = m_rules.flights.legs->engineCount()](QLatin1StringView name) {
        // Hidden engines start at the count of engines. With 2 engines, n runs 2 and 3, so the
        // engine-3 and engine-4 fields are skipped; with 0 engines, max lifts the start to 1 and
        // only engine 1 shows.
        for (int n = std::max(engines, 1); n < int(std::size(kEngines)); ++n)
            if (name == kEngines[n].first || name == kEngines[n].second)
                return true;
        return false;
    };
    for (const auto& [title, members] : groups) {
        auto* box = new QGroupBox(tr(title), this);
        auto* grid = new QGridLayout(box);
        int r = 0;
        for (const auto& [label, name] : members) {
            if (engineLacking(name))
                continue;
            grid->addWidget(togglingLabel(tr(label), box, {QStringLiteral("edt") + QString(name)}), r, 0);
            grid->addWidget(field(box, name), r++, 1);
        }
        lower->addWidget(box);
    }
    layout->addLayout(lower);

    auto* bottom = new QHBoxLayout;
    m_navigator = new ui::DBNavigator(this);
    m_navigator->setSource(leg);
    m_navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Edit,
                                    ui::DBNavigator::Post, ui::DBNavigator::Cancel, ui::DBNavigator::Who});
    // Editing needs the flight's close check, the leg-modify right and a lock within the retries.
    // Only then is sticky edit set.
    m_navigator->onEdit = [this, &legs] {
        tblFltLogCloseCheck(m_ops);
        if (CheckRight(m_ops, Right::FLMod) && EditWithRetry(legs, 2, true))
            m_ops.SetStickyEdit(legs, true);
    };
    m_navigator->onCancel = [this, &legs] {
        if (ConfirmCancelChanges()) {
            m_ops.SetStickyEdit(legs, false);
            legs.cancel();
        }
    };
    m_navigator->onWho = [&legs] { ShowModifiedBy(&legs); };
    m_navigator->setVisible(!m_inserting); // a new leg is kept with OK or dropped with Cancel
    bottom->addWidget(m_navigator);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // Cancel is enabled only while a new leg is being inserted. An existing leg's changes are
    // dropped with the navigator's Cancel.
    buttons->button(QDialogButtonBox::Cancel)->setEnabled(m_inserting);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Dropping changes needs a confirmation. Declining leaves the dialog open with the edit as it
    // was.
    connect(buttons, &QDialogButtonBox::rejected, this, [this, &legs] {
        if (ConfirmCancelChanges()) {
            legs.cancel();
            QDialog::done(QDialog::Rejected);
        }
    });
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    m_settings = new ui::TIniOut(this);
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
    for (const auto& [key, control] : optionalFields())
        if (QWidget* w = findChild<QWidget*>(control))
            w->setVisible(m_settings->readBoolean(QStringLiteral("dlgFlitLeg"), key, true));

    // Values dragged with Ctrl between crew fields (and from the block and flight times).
    for (ui::DBEdit* e : findChildren<ui::DBEdit*>()) {
        // mid(3) strips the "edt" prefix to give the field name, e.g. "edtC_Day_Hrs" gives
        // "C_Day_Hrs".
        const QString name = e->objectName().mid(3);
        const bool crewValue = std::any_of(std::begin(kSeats), std::end(kSeats), [&name](const auto& seat) {
            return name.startsWith(QLatin1String(seat.second));
        });
        if (crewValue || name == Block_Time || name == Flit_Time) {
            e->setProperty("dragsValue", true);
            // Crew edits both give and take dragged values. Block and flight time edits can only
            // give, because drops stay off for them.
            e->setAcceptDrops(crewValue);
            e->installEventFilter(this);
        }
    }

    // The computed figures: shown in the closed colour, passed over by Tab, opened for one
    // edit by a double click (the fuel price only when the main window allows it).
    for (QLatin1StringView name : {Block_Time, Flit_Time, AF_Hrs, AF_Ldgs, E1_Hrs, E1_Cycles, E2_Hrs, E2_Cycles, E3_Hrs,
                                   E3_Cycles, E4_Hrs, E4_Cycles, Fuel_Price})
        if (auto* e = findChild<ui::DBEdit*>(QStringLiteral("edt") + QString(name))) {
            e->link().locked = true;
            // The fuel price can be unlocked only when the data module allows fuel price editing;
            // the other figures can always be unlocked.
            e->link().unlockable = name != Fuel_Price || ops.AllowFuelPriceEditing;
            // Click focus alone takes these edits out of the Tab order while still letting a click
            // reach them.
            e->setFocusPolicy(Qt::ClickFocus);
            ui::paintRecordState(e, e->link());
        }

    connect(&ops, &TdmOps::FltLegOnDataChange, this, [this] { updateCaption(); });
    connect(&ops, &TdmOps::FltLegOnStateChange, this, [this] { updateState(); });
    // Both are run once here so the dialog opens with the right caption and state before any
    // signal arrives.
    updateCaption();
    updateState();
}

TdlgFlitLeg::~TdlgFlitLeg()
{
    // Visibility is stored as not hidden, so a control hidden by its toggling label is saved as
    // false and stays hidden next time.
    for (const auto& [key, control] : optionalFields())
        if (const QWidget* w = findChild<QWidget*>(control))
            m_settings->writeBoolean(QStringLiteral("dlgFlitLeg"), key, !w->isHidden());
}

QList<std::pair<QString, QString>> TdlgFlitLeg::optionalFields()
{
    // The settings keys of the fields a user may hide, each with its control.
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("ShowRelease"), QStringLiteral("edtRelease_No")},
        {QStringLiteral("ShowPax"), QStringLiteral("edtPax")},
        {QStringLiteral("ShowOps"), QStringLiteral("edtOps_Code")},
        {QStringLiteral("ShowCG"), QStringLiteral("edtCG")},
        {QStringLiteral("ShowSched_Time"), QStringLiteral("edtSched_Time")},
        {QStringLiteral("Showched_FTime"), QStringLiteral("edtSched_FTime")}, // the key as it has always been spelled
        {QStringLiteral("ShowPD_Overnights"), QStringLiteral("edtPD_Overnights")},
        {QStringLiteral("ShowPD_Ov_Rate"), QStringLiteral("edtPD_Ov_Rate")},
        {QStringLiteral("ShowTOGW_Max"), QStringLiteral("edtTotGW_Max")},
        {QStringLiteral("ShowLdgGW"), QStringLiteral("edtLdgGW")},
        {QStringLiteral("ShowLdgGW_Max"), QStringLiteral("edtLdgGW_Max")},
        {QStringLiteral("ShowCG_Fwd"), QStringLiteral("edtCG_Fwd")},
        {QStringLiteral("ShowCG_Aft"), QStringLiteral("edtCG_Aft")},
        {QStringLiteral("ShowTOGW"), QStringLiteral("edtTotGW")},
        {QStringLiteral("ShowACM1"), QStringLiteral("edtACM1")},
        {QStringLiteral("ShowACM2"), QStringLiteral("edtACM2")},
    };
    // The two additional crew seats add, for each of their ten crew fields, a key and control
    // named from the seat. For example, A1 with Day_Hrs gives "ShowA1_Day_Hrs" and
    // "edtA1_Day_Hrs", plus keys for the two check boxes.
    for (const char* seat : {"A1", "A2"}) {
        for (const char* name : {"Day_Hrs", "Nit_Hrs", "IFR_Hrs", "Day_TO", "Day_Ldg", "Nit_TO", "Nit_Ldg", "Apch", "Apch_Type", "Hold"})
            fields.append({QStringLiteral("Show%1_%2").arg(QLatin1String(seat), QLatin1String(name)),
                           QStringLiteral("edt%1_%2").arg(QLatin1String(seat), QLatin1String(name))});
        fields.append({QStringLiteral("Show%1Training").arg(QLatin1String(seat)), QStringLiteral("chk%1_Training").arg(QLatin1String(seat))});
        fields.append({QStringLiteral("Show%1NotFlying").arg(QLatin1String(seat)), QStringLiteral("chk%1_NotFlying").arg(QLatin1String(seat))});
    }
    return fields;
}

namespace {
// The key counts only with the keypad modifier, so the plus and minus of the main keyboard still
// type normally.
bool keypad(const QKeyEvent* key, int which) { return (key->modifiers() & Qt::KeypadModifier) && key->key() == which; }
} // namespace

bool TdlgFlitLeg::hobbsStartKey(ui::DBEdit& edit, QKeyEvent* key)
{
    const bool plus = keypad(key, Qt::Key_Plus);
    if (!plus && !keypad(key, Qt::Key_Minus))
        return false;
    db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    // A keypad plus or minus is consumed even when the leg is not being edited or the typed text
    // does not commit, so it never reaches the edit as text.
    if (!legs.isEditing() || !edit.commit())
        return true;
    if (plus && (key->modifiers() & Qt::ControlModifier)) {
        // The ending reading of the leg just left, when it is the leg before this one.
        if (legs.field(Leg)->asInteger() == m_rules.flights.legs->PrevLegNo() + 1)
            legs.field(Hobbs_Out)->setValue(m_rules.flights.legs->PrevHobbs());
        else
            dialogs().beep();
        return true;
    }
    m_ops.IncDecField(*edit.link().field(), plus ? 1 : -1, StepControl::DataEdit);
    return true;
}

QLabel* TdlgFlitLeg::togglingLabel(const QString& text, QWidget* parent, const QStringList& controls)
{
    auto* label = new QLabel(text, parent);
    // The names are stored on the label itself, and eventFilter reads them back on a Ctrl double
    // click.
    label->setProperty("toggles", controls);
    label->installEventFilter(this);
    return label;
}

bool TdlgFlitLeg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->property("dragsValue").toBool()) {
        auto* edit = static_cast<ui::DBEdit*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press without Ctrl, or a drag that could not start, falls through to normal
            // handling, so a plain click still places the cursor.
            if ((static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier) && startValueDrag(*edit))
                return true;
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Accepting a drag enter or move only when acceptsValue holds makes the cursor show a
            // refusal over fields of another kind.
            drag->setAccepted(acceptsValue(*edit, drag->mimeData()));
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (acceptsValue(*edit, drop->mimeData())) {
                edit->setFocus();
                // Focus moves to the target first, so the edit shows the field's new value once
                // the drop sets it.
                guarded([&] { dropValue(*edit, drop->mimeData()); });
                drop->acceptProposedAction();
            }
            return true;
        }
        default:
            break;
        }
    }
    // A double click on the leg's duty times opens each crew member's own.
    if (event->type() == QEvent::MouseButtonDblClick && watched->property("opensDuty").toBool()) {
        guarded([this] { openDuty(); });
        return true;
    }
    // Ctrl and a double click on a label shows or hides what it names.
    if (event->type() == QEvent::MouseButtonDblClick
        && (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        for (const QString& name : watched->property("toggles").toStringList())
            if (QWidget* control = findChild<QWidget*>(name))
                control->setVisible(control->isHidden());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace {
// The drag payload is the kind letter, a newline, then the field's value as UTF-8 text, e.g.
// "F\n1.5".
constexpr char kValueFormat[] = "application/x-wingledger-leg-value";

// F for a floating-point field, I for an integer field, S for a string field.
char kindOf(const db::Field& field)
{
    // Field types not listed here, such as dates, times and characters, are treated as strings.
    switch (field.type()) {
    case db::FieldType::Double:
    case db::FieldType::Numeric:
    case db::FieldType::CurDouble:
        return 'F';
    case db::FieldType::Integer:
    case db::FieldType::ShortInt:
        return 'I';
    default:
        return 'S';
    }
}
} // namespace

bool TdlgFlitLeg::startValueDrag(ui::DBEdit& edit)
{
    const db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    db::Field* field = edit.link().field();
    // A drag starts only from an edited record with a bound field whose text commits, so the value
    // carried is the one stored.
    if (!legs.isEditing() || !field || !edit.commit())
        return false;
    edit.selectAll();
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kValueFormat), QByteArray(1, kindOf(*field)) + '\n' + field->asString().toUtf8());
    auto* drag = new QDrag(&edit);
    drag->setMimeData(data);
    // exec blocks until the drop finishes or is cancelled. The true result makes eventFilter
    // consume the press.
    drag->exec(Qt::CopyAction);
    return true;
}

bool TdlgFlitLeg::acceptsValue(ui::DBEdit& edit, const QMimeData* data) const
{
    const db::Field* field = edit.link().field();
    const QByteArray value = data ? data->data(QString::fromLatin1(kValueFormat)) : QByteArray();
    // The kinds must match, so a floating value cannot be dropped on an integer field. The leg
    // must be in edit, and the target must not be read-only.
    return field && !value.isEmpty() && value.at(0) == kindOf(*field) && m_ops.table(QStringLiteral("tblFltLeg")).isEditing()
           && !edit.link().readOnly();
}

void TdlgFlitLeg::dropValue(ui::DBEdit& edit, const QMimeData* data)
{
    const QByteArray value = data->data(QString::fromLatin1(kValueFormat));
    // mid(2) skips the kind letter and the newline, leaving only the value text.
    const QString text = QString::fromUtf8(value.mid(2));
    db::Field* field = edit.link().field();
    if (value.at(0) == 'I')
        field->setValue(int(text.toDouble())); // a whole number, truncated
    else if (value.at(0) == 'F')
        field->setValue(text.toDouble());
    else
        field->setValue(text);
}

void TdlgFlitLeg::openDuty()
{
    TdlgFltDuty duty(m_ops, this);
    // While the duty dialog runs, idle closing is passed on to it instead of rejecting this
    // dialog.
    m_duty = &duty;
    duty.exec();
}

void TdlgFlitLeg::CloseForIdle()
{
    if (m_duty)
        m_duty->CloseForIdle();
    else
        reject();
}

void TdlgFlitLeg::updateCaption()
{
    const db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
    const db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    // The log number is trimmed of padding, so e.g. "  1042 " shows as "Flight Log 1042 - Leg 2".
    setWindowTitle(tr("Flight Log %1 - Leg %2")
                       .arg(flight.findField(tbl::FLIGHT::Log_No)->asString().trimmed())
                       .arg(legs.findField(Leg)->asInteger()));
}

void TdlgFlitLeg::updateState()
{
    const db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
    const bool closed = flight.findField(tbl::FLIGHT::Closed)->asBoolean();
    // A closed flight shows every field in the closed colour: nothing of it can change.
    if (closed)
        for (ui::DBEdit* e : findChildren<ui::DBEdit*>()) {
            // Locked and not unlockable means even a double click cannot open these edits while
            // the flight is closed.
            e->link().locked = true;
            e->link().unlockable = false;
            e->setReadOnly(true);
            ui::paintRecordState(e, e->link());
        }
    // Duplicating writes into the current record, so it needs the leg in edit. Copying crew posts
    // and edits later legs by itself, so it needs only an open flight.
    m_duplicate->setEnabled(!closed && m_ops.table(QStringLiteral("tblFltLeg")).isEditing());
    m_copyCrew->setEnabled(!closed);
}

void TdlgFlitLeg::duplicateCaptain()
{
    db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    if (!legs.isEditing())
        return;
    for (const auto& [pilot, prefix] : kSeats) {
        // The captain's own seat is skipped, and so is any seat with no pilot chosen.
        if (QLatin1String(prefix) == QLatin1String("C_") || legs.field(pilot)->asString().trimmed().isEmpty())
            continue;
        for (const char* name : kCaptainCopies) {
            const db::Field* captain = legs.field(QStringLiteral("C_") + QLatin1String(name));
            // A captain's entry counts as given when a character field is not blank, or when any
            // other field is not zero. So a captain with 0 night hours leaves the other crew
            // member's night hours as they are.
            const bool given = captain->type() == db::FieldType::Character ? !captain->asString().trimmed().isEmpty()
                                                                             : captain->asFloat() != 0;
            if (given)
                legs.field(QString::fromLatin1(prefix) + QLatin1String(name))->setValue(captain->value());
        }
    }
}

void TdlgFlitLeg::copyCrewToLaterLegs()
{
    if (!dialogs().askYesNo(MessageTone::Question, tr("Copy displayed crew to all subsequent legs of this flight?")))
        return;
    db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    // CodeUpdate is set and MultiRecordEdit cleared for the whole copy. The scope guard puts both
    // back and re-enables controls on every exit, including exceptions.
    const bool wasUpdating = std::exchange(m_ops.CodeUpdate, true);
    const bool multiRecord = std::exchange(m_ops.MultiRecordEdit, false);
    const auto restore = qScopeGuard([&] {
        m_ops.CodeUpdate = wasUpdating;
        m_ops.MultiRecordEdit = multiRecord;
        legs.enableControls();
    });
    if (legs.isEditing())
        legs.post();
    // Controls are detached while the cursor walks later legs, so the dialog does not repaint each
    // one.
    legs.disableControls();
    const db::Bookmark here = legs.bookmark();
    QVariantList crew;
    // The crew is read before moving: one pilot value per seat, in kSeats order, matching the
    // index used below.
    for (const auto& seat : kSeats)
        crew << legs.field(seat.first)->value();
    bool copied = false;
    try {
        db::Transaction transaction(*legs.connection());
        // The walk starts at the leg after this one and runs to the end of the flight's legs. A
        // leg that cannot be locked within the retries ends the copy through the catch.
        for (legs.next(); !legs.eof(); legs.next()) {
            if (!EditWithRetry(legs, 2, false))
                throw db::RuleError(QStringLiteral("leg locked"));
            for (qsizetype i = 0; i < crew.size(); ++i)
                if (!crew[i].toString().trimmed().isEmpty())
                    legs.field(kSeats[i].first)->setValue(crew[i]);
            legs.post();
        }
        // The commit runs only after every later leg has posted.
        transaction.commit();
        copied = true;
    } catch (const std::exception&) {
        // On failure any half-edited leg is cancelled and the table re-read, and no success
        // message is shown.
        if (legs.isEditing())
            legs.cancel();
        legs.refresh();
    }
    // The cursor returns to the leg the user started from when that bookmark is still valid.
    if (legs.bookmarkValid(here))
        legs.gotoBookmark(here);
    if (copied)
        dialogs().message(MessageTone::Information, tr("Crew successfully copied."));
}

void TdlgFlitLeg::done(int result)
{
    db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    // For OK, a pending edit has its sticky flag cleared and is posted. A post that fails inside
    // guarded keeps the dialog open so the user can correct it.
    if (result == QDialog::Accepted
        && !guarded([&] {
               if (legs.isEditing()) {
                   m_ops.SetStickyEdit(legs, false);
                   legs.post();
               }
           }))
        return;
    QDialog::done(result);
}

} // namespace wg
