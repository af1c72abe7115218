/*
 * Builds the airport dialog on the module's airport data source and table. The navigator's insert,
 * delete and edit first check the LIOpn right, and adding goes through AirportRules so the insert
 * guard applies. Edit turns on sticky edit mode; posting, cancelling and finishEdit turn it off
 * again. OK and the idle close both go through finishEdit, which commits every edit box's typed
 * text and then posts. Cancel and the window's close ask before discarding an open edit.
 */
#include "dlgarpt.h"

#include "airportrules.h"
#include "access/login.h"
#include "datacore/rightchecks.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/helpviewer.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg {

namespace {
constexpr int kHelpContext = 1005;

// Returns thirteen entries so that position k is month k, paired by position with monthNumbers;
// the first entry is the placeholder for no month, value 0.
QStringList monthNames()
{
    // The month names as the dialog has always shown them.
    static const char* const names[] = {
        "--",
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "January"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "February"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "March"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "April"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "May"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "June"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "July"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "August"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "September"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "Octomber"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "November"),
        QT_TRANSLATE_NOOP("wg::TdlgArpt", "December"),
    };
    QStringList list;
    for (const char* name : names)
        list << QCoreApplication::translate("wg::TdlgArpt", name);
    return list;
}

QVariantList monthNumbers()
{
    QVariantList numbers;
    for (int m = 0; m <= 12; ++m)
        numbers << m;
    return numbers;
}
} // namespace

TdlgArpt::TdlgArpt(TdmOps& ops, AirportRules& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
{
    setObjectName(QStringLiteral("dlgArpt"));
    setWindowTitle(tr("Airport"));
    db::DataSource* source = &ops.source(QStringLiteral("dtsAirports"));
    db::Table& airports = ops.table(QStringLiteral("tblAirports"));

    auto* layout = new QVBoxLayout(this);
    m_navigator = new ui::DBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navAirport"));
    m_navigator->setSource(source);
    m_navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Insert,
                                    ui::DBNavigator::Delete, ui::DBNavigator::Edit, ui::DBNavigator::Post,
                                    ui::DBNavigator::Cancel});
    // Only this insert path reaches the guarded insert set up by AirportRules.
    m_navigator->onInsert = [this] {
        if (CheckRight(m_ops, Right::LIOpn))
            m_rules.tblAirportsInsert();
    };
    m_navigator->onDelete = [this, &airports] {
        if (CheckRight(m_ops, Right::LIOpn) && ConfirmErase(tr("the selected airport record"), false))
            DeleteWithRetry(airports, 2, true);
    };
    // Sticky edit is set only when the record could actually be put into edit.
    m_navigator->onEdit = [this, &airports] {
        if (CheckRight(m_ops, Right::LIOpn) && EditWithRetry(airports, 2, true))
            m_ops.SetStickyEdit(airports, true);
    };
    // Posting and cancelling need no right check: they only finish an edit that a checked action
    // began.
    m_navigator->onPost = [this, &airports] {
        m_ops.SetStickyEdit(airports, false);
        airports.post();
    };
    m_navigator->onCancel = [this, &airports] {
        // Declining leaves the record in edit with sticky mode unchanged.
        if (!ConfirmCancelChanges())
            return;
        m_ops.SetStickyEdit(airports, false);
        airports.cancel();
    };
    layout->addWidget(m_navigator);

    using namespace tbl::AIRPORTS;
    // The step buttons change the bound field directly; an edit with no bound field ignores them.
    auto stepped = [this](ui::DBEdit* edit) {
        edit->onStep = [this, edit](int sign) {
            if (db::Field* f = edit->link().field())
                m_ops.IncDecField(*f, sign, StepControl::DataEdit);
        };
        return edit;
    };
    // The object name is "edt" plus the field name, which is how edit() finds the box later.
    auto text = [&](QLatin1StringView field, int width) {
        auto* e = new ui::DBEdit(this);
        e->setObjectName(QStringLiteral("edt") + field);
        e->bind(source, field);
        e->setMaximumWidth(width);
        return e;
    };
    // A numeric edit is also a DBEdit, so finishEdit commits it as well.
    auto number = [&](QLatin1StringView field) {
        auto* e = new ui::DBNumericEdit(this);
        e->setObjectName(QStringLiteral("edt") + field);
        e->bind(source, field);
        e->setMaximumWidth(70);
        return stepped(e);
    };

    auto* place = new QFormLayout;
    ui::DBEdit* id = text(ID, 80);
    id->setUpperCase(true);
    place->addRow(tr("ID"), id);
    place->addRow(tr("Name"), text(Name, 320));
    place->addRow(tr("City"), text(City, 320));
    place->addRow(tr("State"), text(State, 220));
    place->addRow(tr("Country"), text(Country, 320));
    place->addRow(tr("Time Zone"), number(Zone));
    layout->addLayout(place);

    auto* coordinates = new QGroupBox(tr("Physical Coordinates"), this);
    auto* grid = new QGridLayout(coordinates);
    grid->addWidget(new QLabel(tr("Deg")), 0, 1);
    grid->addWidget(new QLabel(tr("Min")), 0, 2);
    grid->addWidget(new QLabel(tr("Sec")), 0, 3);
    grid->addWidget(new QLabel(tr("Latitiude:")), 1, 0);
    grid->addWidget(number(Lat_D), 1, 1);
    grid->addWidget(number(Lat_M), 1, 2);
    grid->addWidget(number(Lat_S), 1, 3);
    // Stores N or S in the hemisphere field; a change there makes AirportRules recompute the
    // decimal latitude.
    auto* ns = new ui::DBRadioGroup(QString(), {tr("North"), tr("South")},
                                    {QStringLiteral("N"), QStringLiteral("S")}, coordinates);
    ns->setObjectName(QStringLiteral("rg") + Lat_NS);
    ns->bind(source, Lat_NS);
    grid->addWidget(ns, 1, 4);
    grid->addWidget(new QLabel(tr("Longitude:")), 2, 0);
    grid->addWidget(number(Long_D), 2, 1);
    grid->addWidget(number(Long_M), 2, 2);
    grid->addWidget(number(Long_S), 2, 3);
    auto* ew = new ui::DBRadioGroup(QString(), {tr("East"), tr("West")},
                                    {QStringLiteral("E"), QStringLiteral("W")}, coordinates);
    ew->setObjectName(QStringLiteral("rg") + Long_EW);
    ew->bind(source, Long_EW);
    grid->addWidget(ew, 2, 4);
    layout->addWidget(coordinates);

    auto* perDiem = new QGroupBox(tr("Per Diem Calculation Factors"), this);
    auto* perDiemGrid = new QGridLayout(perDiem);
    perDiemGrid->addWidget(new QLabel(tr("Hourly Rate")), 0, 0);
    auto* rate = new ui::DBComboBox(perDiem);
    rate->setObjectName(QStringLiteral("cbx") + PD_International);
    // Domestic is stored as false and International as true.
    rate->setItems({tr("Domestic"), tr("International")}, {false, true});
    rate->bind(source, PD_International);
    perDiemGrid->addWidget(rate, 0, 1);
    perDiemGrid->addWidget(new QLabel(tr("High Overnight-Rate Rate Periods")), 1, 0, 1, 3);
    perDiemGrid->addWidget(new QLabel(tr("Begin")), 2, 1);
    perDiemGrid->addWidget(new QLabel(tr("End")), 2, 2);
    // One row per high-rate period and one column each for begin and end. For example,
    // periods[1][1] is PD_HC2_End and goes at grid row 4, column 2, under the End label.
    const QLatin1StringView periods[][2] = {{PD_HC1_Start, PD_HC1_End}, {PD_HC2_Start, PD_HC2_End}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            auto* month = new ui::DBComboBox(perDiem);
            month->setObjectName(QStringLiteral("cbx") + periods[row][column]);
            month->setItems(monthNames(), monthNumbers());
            month->bind(source, periods[row][column]);
            perDiemGrid->addWidget(month, 3 + row, 1 + column);
        }
    }
    layout->addWidget(perDiem);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // The table's state is read once, when the dialog is built. Cancel stays enabled only if the
    // dialog opened on a new record.
    buttons->button(QDialogButtonBox::Cancel)->setEnabled(airports.state() == db::Table::State::Insert);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgArpt::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgArpt::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons);
}

TdlgArpt::~TdlgArpt() = default;

ui::DBEdit* TdlgArpt::edit(QAnyStringView field) const
{
    // Returns null when no edit box was made for the field.
    return findChild<ui::DBEdit*>(QStringLiteral("edt") + field.toString());
}

void TdlgArpt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The ID box is always created, so the lookup here finds it.
    edit(tbl::AIRPORTS::ID)->setFocus();
}

// Sticky mode is cleared before saving, even if the post then fails. Committing first means text
// still being typed reaches the field before the post. The post runs only when the table is
// editing.
bool TdlgArpt::finishEdit()
{
    db::Table& airports = m_ops.table(QStringLiteral("tblAirports"));
    m_ops.SetStickyEdit(airports, false);
    for (ui::DBEdit* typed : findChildren<ui::DBEdit*>())
        typed->commit();
    return guarded([&] {
        if (airports.isEditing())
            airports.post();
    });
}

void TdlgArpt::accept()
{
    // The dialog stays open if finishEdit fails.
    if (finishEdit())
        QDialog::accept();
}

// If saving fails, the edit is cancelled so the table is not left in edit mode. The dialog then
// closes through QDialog::reject directly, skipping the confirmation in reject.
void TdlgArpt::CloseForIdle()
{
    if (!finishEdit())
        m_ops.table(QStringLiteral("tblAirports")).cancel();
    QDialog::reject();
}

void TdlgArpt::reject()
{
    db::Table& airports = m_ops.table(QStringLiteral("tblAirports"));
    // Asks only when there is an open edit; declining keeps the dialog open and the record
    // unchanged.
    if (airports.isEditing()) {
        if (!ConfirmCancelChanges())
            return;
        m_ops.SetStickyEdit(airports, false);
        airports.cancel();
    }
    QDialog::reject();
}

} // namespace wg
