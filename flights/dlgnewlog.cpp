/*
 * A five-step wizard launches a new flight: the date, the aircraft, the route, the crew and the
 * flight number are each chosen on a page of a stacked widget. showPage moves between the pages.
 * Before each move it posts any pending leg edit, and on the crew page it rebuilds the legs
 * through prepareLegs. Changes to the route, date or aircraft only set the m_routeChanged and
 * m_legsChanged flags, which prepareLegs reads and clears. The legs live in the shared tblNewLog
 * table, which openTables opens and empties and done closes. Key presses, and drag and drop
 * between the pilot and legs grids, go through eventFilter to handleKey, dragPilot and dropPilot.
 */
#include "dlgnewlog.h"

#include "dlggetquote.h"
#include "flightwindowrules.h"
#include "launchrules.h"
#include "newlogrules.h"
#include "routerules.h"
#include "aircraft/acftinsprules.h"
#include "currency/dmcurrency.h"
#include "currency/warninglevels.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "lists/missingairport.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/iniout.h"
#include "platform/ui/searchdialog.h"
#include "schema/tables.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace wg {

namespace {
constexpr int kHelpContext = 1022;
const QString kSection = QStringLiteral("dlgNewLog");
// This format carries a dragged pilot's Pilot_No, as UTF-8, from the pilot grid to the legs grid.
// dropPilot refuses drops of any other format.
const QString kPilotMime = QStringLiteral("application/x-wingledger-pilot");
// The background for currency cells with no value. It differs from warning red and the yellow used
// for near limits or grace periods.
const QColor kClosedColour(0x00, 0xff, 0xff); // aqua
// The titles are kept in page order and indexed by showPage. QT_TRANSLATE_NOOP only marks them,
// and tr() translates them when a title is shown.
const char* const kPageTitles[] = {QT_TRANSLATE_NOOP("wg::TdlgNewLog", "Date"), QT_TRANSLATE_NOOP("wg::TdlgNewLog", "Aircraft"),
                                   QT_TRANSLATE_NOOP("wg::TdlgNewLog", "Route"), QT_TRANSLATE_NOOP("wg::TdlgNewLog", "Crew"),
                                   QT_TRANSLATE_NOOP("wg::TdlgNewLog", "Number")};
// The seats of a launch leg, by the column of the legs grid that shows them (from 3 on).
const char* const kSeatFields[] = {"FO", "SO", "CM1", "CM2"};
// seat = column − 3. For example, the Captain column (3) is seat 0 and writes field FO, and column
// 5 is seat 2 and writes CM1.
constexpr int kFirstSeatColumn = 3;
// The airport list's search keys and their orders.
const std::pair<const char*, QLatin1StringView> kAirportKeys[] = {
    {"ID", tbl::AIRPORTS::Tag_ByID},     {"Name", tbl::AIRPORTS::Tag_ByName},   {"City", tbl::AIRPORTS::Tag_ByCity},
    {"State", tbl::AIRPORTS::Tag_ByState}, {"Country", tbl::AIRPORTS::Tag_ByCountry}};

// Red on white is used for every warned cell in both the aircraft and pilot grids.
ui::CellColours Warned()
{
    ui::CellColours colours;
    colours.background = QColor(Qt::red);
    colours.foreground = QColor(Qt::white);
    return colours;
}
} // namespace

TdlgNewLog::TdlgNewLog(TdmOps& ops, const FlightWindowRules& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
    , m_missingAirport(std::make_unique<MissingAirport>(ops, rules.airports))
{
    setObjectName(QStringLiteral("dlgNewLog"));
    setWindowTitle(tr("Flight Launch Wizard"));
    // The busy cursor stays on while the tables open and currency compiles, until the constructor
    // returns.
    BusyCursor busy;
    m_settings = new ui::TIniOut(this);
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
    // The day is fixed once, when the wizard opens. All due-date colouring and the currency as-of
    // date use it, so a wizard left open past midnight keeps the old day.
    m_today = os::Clock::nowLocal().date();
    // The tables must open before the pages are built, because the pages bind grids and searches
    // to them. openTables also reads the saved airport index, so m_settings has to exist first.
    openTables();

    auto* layout = new QVBoxLayout(this);
    m_pageTitle = new QLabel(this);
    QFont titleFont = m_pageTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_pageTitle->setFont(titleFont);
    layout->addWidget(m_pageTitle);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildDatePage());
    m_pages->addWidget(buildAircraftPage());
    m_pages->addWidget(buildRoutePage());
    m_pages->addWidget(buildCrewPage());
    m_pages->addWidget(buildNumberPage());
    layout->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    m_loadRoute = new QPushButton(tr("Load Standard Route ..."), this);
    m_loadRoute->setObjectName(QStringLiteral("btnLoadRoute"));
    // The standard-route button works only when the routes table has at least one row.
    m_loadRoute->setEnabled(!m_routes->isEmpty());
    connect(m_loadRoute, &QPushButton::clicked, this, [this] { guarded([this] { loadStandardRoute(); }); });
    buttons->addWidget(m_loadRoute);
    buttons->addStretch(1);
    m_prev = new QPushButton(tr("Prev"), this);
    m_next = new QPushButton(tr("Next"), this);
    m_ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* help = new QPushButton(tr("Help"), this);
    m_prev->setObjectName(QStringLiteral("btnPrev"));
    m_next->setObjectName(QStringLiteral("btnNext"));
    m_ok->setObjectName(QStringLiteral("btnOk"));
    // Auto-default is off, so Enter in a search box does not press Next or OK. Enter in the
    // airport search adds the airport instead, through returnPressed.
    for (QPushButton* button : {m_prev, m_next, m_ok, cancel, help}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    connect(m_prev, &QPushButton::clicked, this, [this] { guarded([this] { prev(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { guarded([this] { next(); }); });
    connect(m_ok, &QPushButton::clicked, this, &TdlgNewLog::accept);
    connect(cancel, &QPushButton::clicked, this, &TdlgNewLog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addLayout(buttons);

    // Every grid sends its keys to handleKey, so Ctrl+PgUp, Ctrl+PgDn and the crew shortcuts work
    // while a grid has focus. This must run after all pages exist.
    for (ui::DBGrid* grid : findChildren<ui::DBGrid*>())
        grid->installEventFilter(this);
    m_number->installEventFilter(this);
    resize(760, 520);
    // This repeats any earlier call from the aircraft table's scroll event. Such a call made
    // before the legs grid existed stopped before setting the seat columns and the pilot filter.
    chooseAircraft();
    showPage(DatePage);
}

TdlgNewLog::~TdlgNewLog() = default;

void TdlgNewLog::openTables()
{
    using namespace tbl;
    m_routes = new db::Table(m_ops.adcOps(), ROUTES::TableName, this);
    m_routes->setIndexName(ROUTES::Tag_ROUTE_NO);
    m_routes->setReadOnly(true);
    m_routes->open();

    m_airports = new db::Table(m_ops.adcOps(), AIRPORTS::TableName, this);
    // The order defaults to ById when nothing is saved. buildRoutePage later replaces it with the
    // tag of the search key restored in the combo box.
    m_airports->setIndexName(m_settings->readText(kSection, QStringLiteral("AirportIndex"), QStringLiteral("ById")));
    m_airports->setReadOnly(true);
    m_airports->open();

    // Each aircraft's maintenance status, read once for the whole list.
    m_status = ReadAircraftStatus(*m_ops.adcOps(), m_today);
    m_aircraftTable = new db::Table(m_ops.adcOps(), AIRCRAFT::TableName, this);
    m_aircraftTable->setIndexName(AIRCRAFT::Tag_BYACFT_ID);
    m_aircraftTable->setReadOnly(true);
    m_aircraftTable->addCalculatedField(QStringLiteral("Days_Rem"), db::FieldType::Integer);
    m_aircraftTable->addCalculatedField(QStringLiteral("Cyc_Rem"), db::FieldType::Integer);
    m_aircraftTable->addCalculatedField(QStringLiteral("Hrs_Rem"), db::FieldType::Double);
    m_aircraftTable->addCalculatedField(QStringLiteral("Squawk_Stat"), db::FieldType::Character, 3);
    m_aircraftTable->addCalculatedField(QStringLiteral("VC_Due"), db::FieldType::Date);
    m_aircraftTable->events.onCalcFields.add(db::EventPhase::Window, [this](db::Table& t) {
        const AircraftStatus status = m_status.value(t.field(AIRCRAFT::Acft_No)->asString().trimmed());
        // An absent value becomes a null variant, so the grid shows a blank cell rather than zero.
        const auto optional = [](const auto& value) { return value ? QVariant(*value) : QVariant(); };
        t.field(QStringLiteral("Days_Rem"))->setValue(optional(status.daysRemaining));
        t.field(QStringLiteral("Cyc_Rem"))->setValue(optional(status.cyclesRemaining));
        t.field(QStringLiteral("Hrs_Rem"))->setValue(optional(status.hoursRemaining));
        t.field(QStringLiteral("Squawk_Stat"))->setValue(status.openSquawks ? tr("Yes") : tr("No"));
        // VC_Due stays null when VorCheckDue gives an invalid date. The aircraft grid then paints
        // that cell red.
        const QDate due = VorCheckDue(t.field(AIRCRAFT::VC_Date)->asDate());
        t.field(QStringLiteral("VC_Due"))->setValue(due.isValid() ? QVariant(due) : QVariant());
    }, this);
    // Each scroll refreshes m_aircraft, the seat columns and the pilot filter, so searching or
    // clicking another aircraft updates the crew page at once.
    m_aircraftTable->events.afterScroll.add(db::EventPhase::Window, [this](db::Table&) { chooseAircraft(); }, this);
    m_aircraftTable->open();
    m_aircraftTable->field(QStringLiteral("Days_Rem"))->setDisplayFormat(QStringLiteral("##0"));
    m_aircraftTable->field(QStringLiteral("Cyc_Rem"))->setDisplayFormat(QStringLiteral("##0"));
    m_aircraftTable->field(QStringLiteral("Hrs_Rem"))->setDisplayFormat(QStringLiteral("###0.0"));

    // Currency is compiled before the CURRENCY table is opened on the session, so the table is
    // read only after compilation.
    compileCurrency();
    m_currency = new db::Table(&m_ops.adcSession(), QStringLiteral("CURRENCY"), this);
    m_currency->setIndexName(QStringLiteral("ByLastName"));
    m_currency->setReadOnly(true);
    m_currency->addCalculatedField(QStringLiteral("Pilot"), db::FieldType::Character, 30);
    m_currency->addCalculatedField(QStringLiteral("Day_TL"), db::FieldType::Integer);
    m_currency->addCalculatedField(QStringLiteral("Nit_TL"), db::FieldType::Integer);
    m_currency->events.onCalcFields.add(db::EventPhase::Window, [](db::Table& t) {
        t.field(QStringLiteral("Pilot"))
            ->setValue(LastFI(t.field(QStringLiteral("Last_Name"))->asString(), t.field(QStringLiteral("First_Name"))->asString()));
        // Takeoffs and landings count together: the fewer of the two.
        const auto smaller = [&t](const char* takeoffs, const char* landings) {
            const db::Field* a = t.field(QString::fromLatin1(takeoffs));
            const db::Field* b = t.field(QString::fromLatin1(landings));
            return a->isNull() || b->isNull() ? QVariant() : QVariant(std::min(a->asInteger(), b->asInteger()));
        };
        t.field(QStringLiteral("Day_TL"))->setValue(smaller("Day_TO", "Day_Ldg"));
        t.field(QStringLiteral("Nit_TL"))->setValue(smaller("Nit_TO", "Nit_Ldg"));
    }, this);
    m_currency->open();
    for (const char* hours : {"B7D", "BM", "BCQ", "B2Q", "BYR"})
        m_currency->field(QString::fromLatin1(hours))->setDisplayFormat(QStringLiteral("#####"));
    for (const char* date : {"Check_Due", "Med_Due_A", "Med_Due_C", "ChkDue"})
        m_currency->field(QString::fromLatin1(date))->setDisplayFormat(QStringLiteral("mm/yyyy"));

    // The legs table is shared through m_ops. ClearLaunchLegs runs on each opening of the wizard,
    // before any page builds legs.
    db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
    launch.open();
    ClearLaunchLegs(m_ops);
}

void TdlgNewLog::compileCurrency()
{
    TdmCurrency& currency = m_rules.currency;
    // The cache is reset only when it was last compiled for another day, so reopening the wizard
    // on the same day reuses it. Compilation is as of today at midnight.
    if (currency.lastAsOf().date() != m_today)
        currency.ResetCurrencyCache();
    currency.CompileCurrency(Options().ZoneL, TdmCurrency::Mode::Abbreviated, m_ops.AbbreviatedCurrency,
                             QDateTime(m_today, QTime(0, 0)));
}

QWidget* TdlgNewLog::buildDatePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);
    // Builds an up and down pair of auto-repeat arrows. Up calls step(1) and down calls step(-1),
    // and the buttons are named, for example, spnMonthUp and spnMonthDown.
    const auto spinner = [this, page](const char* name, std::function<void(int)> step) {
        auto* box = new QWidget(page);
        auto* buttons = new QVBoxLayout(box);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        for (const auto& [arrow, sign] : {std::pair{Qt::UpArrow, 1}, {Qt::DownArrow, -1}}) {
            auto* button = new QToolButton(box);
            button->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name), sign > 0 ? QStringLiteral("Up")
                                                                                         : QStringLiteral("Down")));
            button->setArrowType(arrow);
            button->setAutoRepeat(true);
            connect(button, &QToolButton::clicked, this, [step, sign = sign] { step(sign); });
            buttons->addWidget(button);
        }
        return box;
    };
    m_month = new QLabel(page);
    m_year = new QLabel(page);
    QFont big = m_month->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_month->setFont(big);
    m_year->setFont(big);
    layout->addWidget(new QLabel(tr("Departure date of the flight:"), page), 0, 0, 1, 4);
    layout->addWidget(m_month, 1, 0);
    layout->addWidget(spinner("spnMonth", [this](int sign) { stepMonth(sign); }), 1, 1);
    layout->addWidget(m_year, 1, 2);
    layout->addWidget(spinner("spnYear", [this](int sign) { stepYear(sign); }), 1, 3);
    m_calendar = new QCalendarWidget(page);
    m_calendar->setObjectName(QStringLiteral("calDate"));
    // The calendar's own navigation bar is hidden, because the month and year labels with their
    // spinners replace it.
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    // The wizard's Ctrl+PgUp and Ctrl+PgDn, not the calendar's month keys.
    for (QWidget* part : m_calendar->findChildren<QWidget*>())
        part->installEventFilter(this);
    // setDate also calls dateChanged directly, so the labels and the legs flag update even if no
    // selection signal is emitted.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &TdlgNewLog::dateChanged);
    layout->addWidget(m_calendar, 2, 0, 1, 5);
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(2, 1);
    // This runs after the labels exist, because dateChanged writes to them.
    setDate(m_today);
    return page;
}

QWidget* TdlgNewLog::buildAircraftPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(tr("Search:"), page));
    m_aircraftSearch = new ui::IncrementalSearch(page);
    m_aircraftSearch->setObjectName(QStringLiteral("edtAcftSearch"));
    m_aircraftSearch->setTable(m_aircraftTable);
    m_aircraftSearch->setUpperCase(true);
    search->addWidget(m_aircraftSearch);
    search->addStretch(1);
    layout->addLayout(search);
    m_aircraftGrid = new ui::DBGrid(page);
    m_aircraftGrid->setObjectName(QStringLiteral("grdAircraft"));
    m_aircraftGrid->setSource(new db::DataSource(m_aircraftTable, this));
    using namespace tbl::AIRCRAFT;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    m_aircraftGrid->setColumns({{Acft_ID, tr("ID"), 80},
                                {Category, tr("Cat"), 40},
                                {Class, tr("Class"), 45},
                                {Acft_Type, tr("Type"), 70},
                                {Rating_Req, tr("293~Req"), 45},
                                {QStringLiteral("Days_Rem"), tr("Days~Rem."), 55, right},
                                {QStringLiteral("Cyc_Rem"), tr("Cycles~Rem."), 55, right},
                                {QStringLiteral("Hrs_Rem"), tr("Hours~Rem."), 60, right},
                                {QStringLiteral("Squawk_Stat"), tr("Unresolved~Squawks"), 80},
                                {QStringLiteral("VC_Due"), tr("VOR Chk~Due"), 85}});
    // Any field first gets the RemainingDueSoon test, then VC_Due and Squawk_Stat replace it with
    // their own rule. For example, a VOR check due today is already red, because the test is today
    // ≥ due.
    m_aircraftGrid->setCellColours([this](db::Table& t, const db::Field& field) {
        const QString name = field.name();
        bool warned = RemainingDueSoon(field);
        if (name.compare(QLatin1String("VC_Due"), Qt::CaseInsensitive) == 0)
            warned = field.isNull() || m_today >= field.asDate();
        else if (name.compare(QLatin1String("Squawk_Stat"), Qt::CaseInsensitive) == 0)
            warned = t.field(QStringLiteral("Squawk_Stat"))->asString() == tr("Yes");
        return warned ? Warned() : ui::CellColours();
    });
    // A double click on an aircraft moves on to the route page, as Next does.
    connect(m_aircraftGrid, &ui::DBGrid::recordDoubleClicked, this, [this] { guarded([this] { next(); }); });
    layout->addWidget(m_aircraftGrid, 1);
    layout->addWidget(new QLabel(tr("Red: an inspection, squawk or VOR check needs attention (double click to go on)."), page));
    return page;
}

QWidget* TdlgNewLog::buildRoutePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(tr("Search by"), page));
    m_airportKey = new QComboBox(page);
    m_airportKey->setObjectName(QStringLiteral("cbxArptKey"));
    for (const auto& [key, tag] : kAirportKeys)
        m_airportKey->addItem(tr(key), QString(tag));
    // findText gives −1 for an unknown saved key, and max turns that into 0, the ID key.
    m_airportKey->setCurrentIndex(std::max(0, m_airportKey->findText(
                                                  m_settings->readText(kSection, QStringLiteral("ArptSearch"), QStringLiteral("ID")))));
    search->addWidget(m_airportKey);
    m_airportSearch = new ui::IncrementalSearch(page);
    m_airportSearch->setObjectName(QStringLiteral("edtArptSearch"));
    m_airportSearch->setTable(m_airports);
    m_airportSearch->setUpperCase(true);
    search->addWidget(m_airportSearch, 1);
    layout->addLayout(search, 0, 0);
    const auto orderBy = [this] {
        // Changing the key reorders the table. The search text is cleared because it belonged to
        // the old key.
        guarded([this] { m_airports->setIndexName(m_airportKey->currentData().toString()); });
        m_airportSearch->clear();
        m_airportSearch->setFocus();
    };
    connect(m_airportKey, &QComboBox::currentIndexChanged, this, orderBy);
    connect(m_airportSearch, &QLineEdit::returnPressed, this, [this] { guarded([this] { addCurrentAirport(); }); });
    // The combo box's tag decides the starting order, replacing the index set in openTables.
    m_airports->setIndexName(m_airportKey->currentData().toString());

    m_airportGrid = new ui::DBGrid(page);
    m_airportGrid->setObjectName(QStringLiteral("grdAirports"));
    m_airportGrid->setSource(new db::DataSource(m_airports, this));
    using namespace tbl::AIRPORTS;
    m_airportGrid->setColumns({{ID, tr("ID"), 50}, {Name, tr("Name"), 170}, {City, tr("City"), 110},
                               {State, tr("State"), 40}, {Country, tr("Country"), 70}});
    connect(m_airportGrid, &ui::DBGrid::recordDoubleClicked, this, [this] { guarded([this] { addCurrentAirport(); }); });
    layout->addWidget(m_airportGrid, 1, 0, 2, 1);

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    // Each entry holds a caption, an object name and the member run on a click. The remove and
    // clear buttons are kept so updateButtons can enable them.
    const std::tuple<const char*, const char*, void (TdlgNewLog::*)()> buttons[] = {
        {">", "btnAdd", &TdlgNewLog::addCurrentAirport},
        {"<", "btnRemove", &TdlgNewLog::removeSelectedAirports},
        {"<<", "btnClear", &TdlgNewLog::clearRoute}};
    for (const auto& [text, name, command] : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(text), page);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setMaximumWidth(40);
        connect(button, &QPushButton::clicked, this, [this, command = command] { guarded([this, command] { (this->*command)(); }); });
        moves->addWidget(button);
        if (QLatin1String(name) == QLatin1String("btnRemove"))
            m_remove = button;
        else if (QLatin1String(name) == QLatin1String("btnClear"))
            m_clear = button;
    }
    moves->addStretch(1);
    layout->addLayout(moves, 1, 1, 2, 1);

    layout->addWidget(new QLabel(tr("Route"), page), 0, 2);
    // The list rows mirror m_route index for index, and removeSelectedAirports depends on that.
    // Double-clicking an airport appends it again, so A, B becomes A, B, A.
    m_routeList = new QListWidget(page);
    m_routeList->setObjectName(QStringLiteral("lbxRoute"));
    m_routeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_routeList->setMaximumWidth(120);
    // A double click returns to an airport of the route.
    connect(m_routeList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { guarded([this, item] { addAirport(item->text()); }); });
    layout->addWidget(m_routeList, 1, 2);
    auto* quote = new QPushButton(tr("Load from Quote"), page);
    quote->setObjectName(QStringLiteral("btnQuote"));
    quote->setAutoDefault(false);
    connect(quote, &QPushButton::clicked, this, [this] { guarded([this] { importQuoteRoute(); }); });
    layout->addWidget(quote, 2, 2);
    layout->setColumnStretch(0, 1);
    return page;
}

QWidget* TdlgNewLog::buildCrewPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* heading = new QHBoxLayout;
    m_pilotListLabel = new QLabel(page);
    heading->addWidget(m_pilotListLabel);
    // The as-of text is today at midnight, the moment currency was compiled for.
    m_currencyAsOf = new QLabel(tr("(Currency information as of %1)")
                                    .arg(QLocale().toString(QDateTime(m_today, QTime(0, 0)), QLocale::ShortFormat)),
                                page);
    heading->addWidget(m_currencyAsOf);
    heading->addStretch(1);
    m_ratedOnly = new QCheckBox(tr("Show rated pilots only."), page);
    m_ratedOnly->setObjectName(QStringLiteral("chkRatedOnly"));
    // Showing rated pilots only is the default when nothing is saved.
    m_ratedOnly->setChecked(m_settings->readBoolean(kSection, QStringLiteral("RatedPilotsOnly"), true));
    connect(m_ratedOnly, &QCheckBox::toggled, this, [this] { guarded([this] { filterPilots(); }); });
    heading->addWidget(m_ratedOnly);
    layout->addLayout(heading);

    m_pilotGrid = new ui::DBGrid(page);
    m_pilotGrid->setObjectName(QStringLiteral("grdPilots"));
    m_pilotGrid->setSource(new db::DataSource(m_currency, this));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    m_pilotGrid->setColumns({{QStringLiteral("Pilot"), tr("Pilot"), 120},
                             {QStringLiteral("B7D"), tr("7~Days"), 45, right},
                             {QStringLiteral("BM"), tr("This~Month"), 45, right},
                             {QStringLiteral("BCQ"), tr("This~Qtr."), 45, right},
                             {QStringLiteral("B2Q"), tr("Past~2 Q"), 45, right},
                             {QStringLiteral("BYR"), tr("This~Year"), 45, right},
                             {QStringLiteral("Day_TL"), tr("Day~TL"), 40, right},
                             {QStringLiteral("Nit_TL"), tr("Nit~TL"), 40, right},
                             {QStringLiteral("Check_Due"), tr("293~Exp."), 60},
                             {QStringLiteral("Med_Due_A"), tr("Med~(ATP)"), 60},
                             {QStringLiteral("Med_Due_C"), tr("Med~(Com)"), 60},
                             {QStringLiteral("ChkDue"), tr("Check-~Rides"), 60}});
    m_pilotGrid->setCellColours([this](db::Table& t, const db::Field& field) {
        const TOptionsRec& options = Options();
        const QString name = field.name().toUpper();
        ui::CellColours colours;
        if (name == QLatin1String("PILOT")) {
            colours.background = QApplication::palette().color(QPalette::Button);
        } else if (name == QLatin1String("DAY_TL") || name == QLatin1String("NIT_TL")) {
            if (field.isNull())
                colours.background = kClosedColour;
            else if (field.asInteger() < options.TL_Req)
                colours = Warned();
        } else if (QStringList{"MED_DUE_A", "MED_DUE_C", "MED_DUE_P", "CHKDUE", "CHECK_DUE"}.contains(name)) {
            // Empty dates get the closed colour, overdue dates red, dates in grace yellow, and
            // current dates the browse colour.
            switch (DueDateState(field.asDate(), m_today)) {
            case DueState::Empty:
                colours.background = kClosedColour;
                break;
            case DueState::Overdue:
                colours = Warned();
                break;
            case DueState::Grace:
                colours.background = QColor(Qt::yellow);
                break;
            case DueState::Current:
                colours.background = ui::browseColour();
                break;
            }
        } else {
            // The field name is matched against each total's name. TotalWarning compares the value
            // with that limit and BlockPct: Over paints red, Near paints yellow, and anything else
            // keeps the default colours.
            const std::pair<const char*, double> limits[] = {
                {"B7D", options.Max7D}, {"B30D", options.Max30D}, {"B90D", options.Max90D}, {"B365D", options.Max365D},
                {"BM", options.MaxM},   {"BCQ", options.MaxCQ},   {"B2Q", options.Max2Q},   {"BYR", options.MaxYR}};
            for (const auto& [total, limit] : limits)
                if (name == QLatin1String(total)) {
                    const Warning warning = TotalWarning(field.asFloat(), limit, options.BlockPct);
                    if (warning == Warning::Over)
                        colours = Warned();
                    else if (warning == Warning::Near)
                        colours.background = QColor(Qt::yellow);
                }
        }
        Q_UNUSED(t);
        return colours;
    });
    // In abbreviated mode, columns 1 to 7 (the hour totals and both TL columns) are hidden,
    // leaving the pilot and due dates.
    if (m_ops.AbbreviatedCurrency)
        for (int column = 1; column <= 7; ++column)
            m_pilotGrid->setColumnHidden(column, true);
    // Mouse events arrive at the viewport, not the grid, so the viewport is filtered for
    // dragPilot.
    m_pilotGrid->viewport()->installEventFilter(this);
    layout->addWidget(m_pilotGrid, 3);

    layout->addWidget(new QLabel(tr("Drag a pilot onto a crew seat of a leg, or press Ctrl-1 to Ctrl-4 for the seat."), page));
    m_legsGrid = new ui::DBGrid(page);
    m_legsGrid->setObjectName(QStringLiteral("grdLegs"));
    m_legsGrid->setSource(new db::DataSource(&m_ops.table(QStringLiteral("tblNewLog")), this));
    m_legsGrid->setColumns({{QStringLiteral("Leg"), tr("Leg"), 35},
                            {QStringLiteral("From"), tr("From"), 50},
                            {QStringLiteral("To"), tr("To"), 50},
                            {QStringLiteral("Captain"), tr("Captain [Ctrl-1]"), 130},
                            {QStringLiteral("FirstOfficer"), tr("First Officer [Ctrl-2]"), 130},
                            {QStringLiteral("CrewMember1"), tr("ACM 1 [Ctrl-3]"), 120},
                            {QStringLiteral("CrewMember2"), tr("ACM 2  [Ctrl-4]"), 120}});
    // Drops are accepted on the legs grid, and its viewport is filtered so dropPilot handles them.
    m_legsGrid->setAcceptDrops(true);
    m_legsGrid->viewport()->installEventFilter(this);
    layout->addWidget(m_legsGrid, 2);
    auto* duplicate = new QPushButton(tr("Duplicate Selected Leg"), page);
    duplicate->setObjectName(QStringLiteral("btnDuplicateLeg"));
    duplicate->setAutoDefault(false);
    connect(duplicate, &QPushButton::clicked, this, [this] { guarded([this] { duplicateSelectedLeg(); }); });
    layout->addWidget(duplicate, 0, Qt::AlignLeft);
    return page;
}

QWidget* TdlgNewLog::buildNumberPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(tr("Flight number (type + for the next number):"), page), 0, 0, 1, 2);
    m_number = new QLineEdit(page);
    m_number->setObjectName(QStringLiteral("edtLogNo"));
    m_number->setMaxLength(15);
    // OK becomes enabled as soon as the number holds a non-blank character.
    connect(m_number, &QLineEdit::textChanged, this, &TdlgNewLog::updateButtons);
    layout->addWidget(m_number, 1, 0);
    auto* proposal = new QPushButton(tr("<< Next Number"), page);
    proposal->setObjectName(QStringLiteral("btnNextNumber"));
    proposal->setAutoDefault(false);
    connect(proposal, &QPushButton::clicked, this, [this] { guarded([this] { proposeNextNumber(); }); });
    layout->addWidget(proposal, 1, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
    return page;
}

int TdlgNewLog::page() const { return m_pages->currentIndex(); }

void TdlgNewLog::next()
{
    // Next only moves while its button is enabled. This way Ctrl+PgDn and a double click on an
    // aircraft obey the same rule as the button.
    if (page() < NumberPage && m_next->isEnabled())
        showPage(page() + 1);
}

void TdlgNewLog::prev()
{
    if (page() > DatePage)
        showPage(page() - 1);
}

void TdlgNewLog::showPage(int page)
{
    db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
    // A pending leg edit is posted before switching, so crew typed into the legs grid is kept.
    if (launch.isEditing())
        launch.post();
    m_pages->setCurrentIndex(page);
    // Example: page 2 reads "Step 3 of 5: Route".
    m_pageTitle->setText(tr("Launch A New Flight - Step %1 of 5: %2").arg(page + 1).arg(tr(kPageTitles[page])));
    switch (page) {
    case AircraftPage:
        m_aircraftSearch->setFocus();
        break;
    case RoutePage:
        m_airportSearch->setFocus();
        break;
    case CrewPage:
        // Legs are built or updated from the current route, aircraft and date only when a flag
        // says one of them changed.
        prepareLegs();
        launch.first();
        m_pilotGrid->setFocus();
        break;
    case NumberPage:
        m_number->setFocus();
        break;
    default:
        break;
    }
    updateButtons();
}

void TdlgNewLog::updateButtons()
{
    const int current = page();
    m_prev->setEnabled(current != DatePage);
    m_next->setVisible(current != NumberPage);
    // On the route page, Next needs at least two airports, since one airport makes no leg.
    m_next->setEnabled(current != RoutePage || m_route.size() > 1);
    m_ok->setVisible(current == NumberPage);
    m_ok->setEnabled(!m_number->text().trimmed().isEmpty());
    m_remove->setEnabled(!m_route.isEmpty());
    m_clear->setEnabled(!m_route.isEmpty());
}

QDate TdlgNewLog::date() const { return m_calendar->selectedDate(); }

void TdlgNewLog::setDate(const QDate& date)
{
    m_calendar->setSelectedDate(date);
    m_calendar->setCurrentPage(date.year(), date.month());
    dateChanged();
}

void TdlgNewLog::stepMonth(int sign) { setDate(StepMonth(date(), sign)); }

void TdlgNewLog::stepYear(int sign) { setDate(StepYear(date(), sign)); }

void TdlgNewLog::dateChanged()
{
    const QDate shown = date();
    // Keeps the shown month on the selected day when the user clicks a day from a neighbouring
    // month. The change also marks the legs for a new date.
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_month->setText(QLocale().standaloneMonthName(shown.month(), QLocale::LongFormat));
    m_year->setText(QString::number(shown.year()));
    m_legsChanged = true;
}

void TdlgNewLog::addAirport(const QString& id)
{
    // Blank ids are ignored. Duplicates are allowed, and the id is trimmed before it is stored.
    if (id.trimmed().isEmpty())
        return;
    m_route << id.trimmed();
    m_routeList->addItem(id.trimmed());
    // The new last row becomes the only selection.
    m_routeList->setCurrentRow(m_routeList->count() - 1, QItemSelectionModel::ClearAndSelect);
    m_airportSearch->clear();
    m_airportSearch->setFocus();
    routeChanged();
}

void TdlgNewLog::addCurrentAirport()
{
    if (!m_airports->isEmpty())
        addAirport(m_airports->field(tbl::AIRPORTS::ID)->asString());
}

void TdlgNewLog::removeSelectedAirports()
{
    // Rows are walked from last to first, so removing one does not shift the rows still to be
    // visited. m_route drops the same index.
    for (int row = m_routeList->count() - 1; row >= 0; --row)
        if (m_routeList->item(row)->isSelected()) {
            delete m_routeList->takeItem(row);
            m_route.removeAt(row);
        }
    routeChanged();
}

void TdlgNewLog::clearRoute()
{
    m_route.clear();
    m_routeList->clear();
    routeChanged();
}

void TdlgNewLog::routeChanged()
{
    m_routeChanged = true;
    updateButtons();
}

void TdlgNewLog::importQuoteRoute()
{
    TdlgGetQuote quote(*m_missingAirport, this);
    if (quote.exec() != QDialog::Accepted)
        return;
    // The quote's airports are appended to the route already entered, not put in its place.
    for (const QString& id : quote.route())
        addAirport(id);
    // The airport table is refreshed after the quote dialog, which was given the missing-airport
    // handler.
    guarded([this] { m_airports->refresh(); });
}

void TdlgNewLog::chooseAircraft()
{
    using namespace tbl::AIRCRAFT;
    const db::Table& t = *m_aircraftTable;
    if (t.isEmpty()) {
        m_aircraft = {};
    } else {
        m_aircraft.acftNo = t.findField(Acft_No)->asString();
        m_aircraft.type = t.findField(Acft_Type)->asString();
        // Category and class are cut to three characters each before use in the pilot filter and
        // the list label.
        m_aircraft.category = t.findField(Category)->asString().left(3);
        m_aircraft.aircraftClass = t.findField(Class)->asString().left(3);
        m_aircraft.ratingRequired = t.findField(Rating_Req)->asBoolean();
        m_aircraft.requiredCrew = t.findField(Req_Crew)->asInteger();
        m_aircraft.hobbs = t.findField(Hobbs_Hrs)->value();
    }
    // The legs carry the aircraft's number and hobbs, so a new aircraft marks them for update.
    m_legsChanged = true; // the legs carry the aircraft
    if (!m_legsGrid)
        return;
    // Seats 1 to 3 are hidden when requiredCrew ≤ seat. For example, requiredCrew 2 shows Captain
    // and First Officer and hides both ACM columns. The loop leaves the Captain column alone.
    for (int seat = 1; seat < 4; ++seat)
        m_legsGrid->setColumnHidden(kFirstSeatColumn + seat, m_aircraft.requiredCrew <= seat);
    filterPilots();
}

void TdlgNewLog::filterPilots()
{
    // The label shows the aircraft type when a rating is required; otherwise it shows category, a
    // hyphen and class.
    m_pilotListLabel->setText(tr("Pilot List (Rating= %1)")
                                  .arg(m_aircraft.ratingRequired ? m_aircraft.type
                                                                 : m_aircraft.category + QLatin1Char('-') + m_aircraft.aircraftClass));
    m_currency->setFilter(LaunchPilotFilter(m_aircraft.type, m_aircraft.category, m_aircraft.aircraftClass,
                                            m_aircraft.ratingRequired, m_ratedOnly->isChecked()));
    m_currency->setFiltered(true);
}

void TdlgNewLog::prepareLegs()
{
    // A new route makes new legs; a new date or aircraft keeps the crew already seated.
    if (m_routeChanged)
        PrepareLaunchLegs(m_ops, m_route, {m_aircraft.acftNo, m_aircraft.hobbs}, date());
    else if (m_legsChanged)
        UpdateLaunchLegs(m_ops, {m_aircraft.acftNo, m_aircraft.hobbs}, date());
    // Both flags are cleared whichever branch ran, so the next showPage does not rebuild the same
    // legs.
    m_routeChanged = false;
    m_legsChanged = false;
}

void TdlgNewLog::loadStandardRoute()
{
    ui::SearchDialog picker(tr("Standard Routes"), new db::DataSource(m_routes, this),
                            {{tbl::ROUTES::Route_No, tr("Route ID"), 90}, {tbl::ROUTES::Route, tr("Route"), 300}}, true, this);
    // The picker leaves m_routes on the chosen row, and that row's Route_No is passed on.
    if (picker.exec() == QDialog::Accepted)
        loadRoute(m_routes->field(tbl::ROUTES::Route_No)->asString());
}

void TdlgNewLog::loadRoute(const QString& routeNo)
{
    using namespace tbl::ROUTES;
    // If the key is not found or the user declines, the current route and legs stay unchanged.
    if (!m_routes->findKey({routeNo})
        || !dialogs().askYesNo(MessageTone::Question, tr("Ready to load Standard Route [%1]. Proceed?").arg(routeNo.trimmed())))
        return;
    clearRoute();
    const QString acftNo = m_routes->field(Acft_No)->asString();
    // Locating the aircraft scrolls its table, and the scroll handler refreshes m_aircraft before
    // prepareLegs uses it.
    if (!acftNo.isEmpty())
        m_aircraftTable->locate(tbl::AIRCRAFT::Acft_No, acftNo);
    for (const QString& id : RouteAirports(m_routes->field(Route)->asString()))
        addAirport(id);
    // Building the legs now, while m_routeChanged is set, lets the route's crew be copied onto
    // them. The flag is then clear, so a later showPage keeps the copied crew.
    prepareLegs();
    db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
    // Each leg gets the route's crew and customer. The route's Captain goes into FO, FirstOfficer
    // into SO, and ACM1 and ACM2 into CM1 and CM2.
    const std::pair<QLatin1StringView, const char*> copies[] = {
        {Route_No, "Route_No"}, {Captain, "FO"}, {FirstOfficer, "SO"}, {ACM1, "CM1"}, {ACM2, "CM2"}, {Customer_No, "Customer_No"}};
    for (launch.first(); !launch.eof(); launch.next()) {
        launch.edit();
        for (const auto& [from, to] : copies)
            launch.field(QString::fromLatin1(to))->setValue(m_routes->field(from)->value());
        launch.post();
    }
    launch.first();
    // A route of fewer than two airports has no leg yet: the user completes it.
    showPage(m_route.size() > 1 ? NumberPage : RoutePage);
}

void TdlgNewLog::assignCurrentPilot(int seat)
{
    // Only seats 0 to 3 are accepted. A seat above 0 is refused when the aircraft needs that many
    // crew or fewer, matching the hidden columns, so the captain seat is always accepted.
    if (page() != CrewPage || m_currency->isEmpty() || seat < 0 || seat > 3 || (seat > 0 && m_aircraft.requiredCrew <= seat))
        return;
    db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
    if (launch.isEmpty())
        return;
    launch.edit();
    // The pilot under the pilot grid's cursor goes into the current leg, the one selected in the
    // legs grid.
    launch.field(QString::fromLatin1(kSeatFields[seat]))->setValue(m_currency->field(QStringLiteral("Pilot_No"))->value());
    launch.post();
}

void TdlgNewLog::assignPilot(const QString& pilotNo, int legRow, int seat)
{
    db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
    // The dropped row is turned into a bookmark through the grid's model. The table moves to that
    // leg only if the bookmark is valid for it.
    const db::Bookmark leg = m_legsGrid->datasetModel()->bookmarkAt(legRow);
    if (seat < 0 || seat > 3 || !leg.isValid() || !launch.bookmarkValid(leg))
        return;
    launch.gotoBookmark(leg);
    launch.edit();
    launch.field(QString::fromLatin1(kSeatFields[seat]))->setValue(pilotNo);
    launch.post();
}

void TdlgNewLog::duplicateSelectedLeg()
{
    db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
    if (launch.isEmpty()
        || !dialogs().askOkCancel(MessageTone::Question, tr("The crew from leg #%1 will be assigned to ALL legs?")
                                                            .arg(launch.field(QStringLiteral("Leg"))->asInteger())))
        return;
    // Any pending edit is ended first, so the crew read next is the current leg's saved values.
    launch.checkBrowseMode();
    QVariantList crew;
    for (const char* seat : kSeatFields)
        crew << launch.field(QString::fromLatin1(seat))->value();
    const db::Bookmark from = launch.bookmark();
    // Every leg is rewritten, the source leg included. The cursor then returns to the leg the user
    // had selected.
    for (launch.first(); !launch.eof(); launch.next()) {
        launch.edit();
        for (int seat = 0; seat < 4; ++seat)
            launch.field(QString::fromLatin1(kSeatFields[seat]))->setValue(crew[seat]);
        launch.post();
    }
    launch.gotoBookmark(from);
}

void TdlgNewLog::proposeNextNumber()
{
    m_number->setText(NextFlightNumber(*m_ops.adcOps()));
    m_number->setFocus();
}

void TdlgNewLog::accept()
{
    // The check is repeated here because Enter and Ctrl+PgDn also reach accept, not just the OK
    // button.
    if (page() != NumberPage || !m_ok->isEnabled())
        return;
    const QString number = m_number->text().trimmed();
    bool taken = false;
    // If the lookup itself fails, the wizard stays open without saving anything.
    if (!guarded([&] { taken = FlightNumberTaken(*m_ops.adcOps(), number); }))
        return;
    if (taken) {
        dialogs().beep();
        dialogs().message(MessageTone::Warning, tr("The flight number you entered has already been assigned. Please try again."));
        m_number->setFocus();
        return;
    }
    db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
    if (!guarded([&] {
            // Legs are brought up to date in case the date or aircraft changed after the crew page
            // was last shown. Only the first leg receives the flight number.
            prepareLegs();
            launch.first();
            launch.edit();
            launch.field(QStringLiteral("Log_No"))->setValue(number);
            launch.post();
        }))
        return;
    QDialog::accept();
}

void TdlgNewLog::done(int result)
{
    // A pending leg edit is posted and the legs table closed. The settings below are saved whether
    // or not that succeeds.
    guarded([this] {
        db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
        if (launch.isEditing())
            launch.post();
        launch.close();
    });
    m_settings->writeText(kSection, QStringLiteral("AirportIndex"), m_airports->indexName());
    // The search key is saved by its visible text, which buildRoutePage looks up again with
    // findText.
    m_settings->writeText(kSection, QStringLiteral("ArptSearch"), m_airportKey->currentText());
    m_settings->writeBoolean(kSection, QStringLiteral("RatedPilotsOnly"), m_ratedOnly->isChecked());
    for (db::Table* t : {m_routes, m_airports, m_aircraftTable, m_currency})
        t->close();
    QDialog::done(result);
}

void TdlgNewLog::CloseForIdle() { reject(); }

bool TdlgNewLog::handleKey(QKeyEvent* key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (ctrl && key->key() == Qt::Key_PageUp) {
        guarded([this] { prev(); });
        return true;
    }
    if (ctrl && key->key() == Qt::Key_PageDown) {
        // On the last page Ctrl+PgDn accepts, and on any other page it steps forward.
        guarded([this] { page() == NumberPage ? accept() : next(); });
        return true;
    }
    // The seat and leg shortcuts below apply only on the crew page.
    if (page() != CrewPage)
        return false;
    // Ctrl+1 to Ctrl+4 give seats 0 to 3. For example, Ctrl+3 minus Key_1 is seat 2, which is CM1.
    if (ctrl && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_4) {
        guarded([this, seat = key->key() - Qt::Key_1] { assignCurrentPilot(seat); });
        return true;
    }
    // Keypad plus and minus move to the next or previous leg, so the user can seat crew leg by leg
    // without leaving the pilot grid.
    if ((key->modifiers() & Qt::KeypadModifier) && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus)) {
        db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
        guarded([&] { key->key() == Qt::Key_Plus ? launch.next() : launch.prior(); });
        return true;
    }
    return false;
}

void TdlgNewLog::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool TdlgNewLog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A typed "+" in the number field is swallowed instead of entered, and a number is
        // proposed in its place.
        if (watched == m_number && key->text() == QLatin1String("+")) {
            guarded([this] { proposeNextNumber(); });
            return true;
        }
        if (handleKey(key))
            return true;
    }
    // Keys are tried first for every watched object. The two viewports' other events then go to
    // the drag and drop handlers.
    if (m_pilotGrid && watched == m_pilotGrid->viewport())
        return dragPilot(watched, event);
    if (m_legsGrid && watched == m_legsGrid->viewport())
        return dropPilot(event);
    return QDialog::eventFilter(watched, event);
}

bool TdlgNewLog::dragPilot(QObject* viewport, QEvent* event)
{
    // The press is recorded but not consumed, so the grid still selects the pressed pilot, the one
    // the drag will carry.
    if (event->type() == QEvent::MouseButtonPress) {
        m_dragStart = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    }
    if (event->type() != QEvent::MouseMove || !(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)
        || (static_cast<QMouseEvent*>(event)->position().toPoint() - m_dragStart).manhattanLength()
               < QApplication::startDragDistance()
        || m_currency->isEmpty())
        return false;
    auto* data = new QMimeData;
    data->setData(kPilotMime, m_currency->field(QStringLiteral("Pilot_No"))->asString().toUtf8());
    auto* drag = new QDrag(viewport);
    drag->setMimeData(data);
    // exec blocks until the drop ends. The drag takes the MIME data and is parented to the
    // viewport.
    drag->exec(Qt::CopyAction);
    return true;
}

bool TdlgNewLog::dropPilot(QEvent* event)
{
    // Maps an x position to a seat, or −1 when the column is outside the four seat columns or
    // hidden. For example, a point over column 4 gives seat 1.
    const auto seatAt = [this](const QPointF& position) {
        const int column = m_legsGrid->columnAt(int(position.x()));
        const int seat = column - kFirstSeatColumn;
        return seat >= 0 && seat < 4 && !m_legsGrid->isColumnHidden(column) ? seat : -1;
    };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (move->mimeData()->hasFormat(kPilotMime) && seatAt(move->position()) >= 0)
            move->acceptProposedAction();
        else
            move->ignore();
        // Returning true keeps the grid from handling the drag itself, whether the move was
        // accepted or ignored.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const int seat = seatAt(drop->position());
        const int row = m_legsGrid->rowAt(int(drop->position().y()));
        // A drop below the last row, or outside a visible seat column, is left to the grid.
        if (!drop->mimeData()->hasFormat(kPilotMime) || seat < 0 || row < 0)
            return false;
        guarded([&] { assignPilot(QString::fromUtf8(drop->mimeData()->data(kPilotMime)), row, seat); });
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

} // namespace wg
