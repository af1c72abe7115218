/*
 * Keeps the program-wide option settings in one copy. InitOptions fills in the defaults.
 * LoadOptions lays each non-null stored field of the first tblOptions record over those defaults
 * and then applies the result. SaveOptions applies the copy first and then writes each bound
 * member back. One list of column-to-member bindings drives both directions, and a variant picks
 * the conversion by member type. The distance unit is handled apart from that list as a single
 * letter, and the table is closed again afterwards if it was closed before.
 */
#include "options.h"

#include "commonroutines.h"
#include "dmops.h"
#include "lockretry.h"
#include "platform/db/session.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <variant>

namespace wg {

namespace {
// Numeric members start at zero in static storage until InitOptions runs.
TOptionsRec g_options;

// One stored field and the member of the copy it fills.
struct Binding {
    QLatin1StringView field;
    // The member of the copy is kept as a pointer, so the variant alternative tells load and save
    // which type to convert to.
    std::variant<QString*, int*, double*, bool*> member;
    // For string members, the loaded text is cut to this many characters; 0 means no limit, and
    // saving ignores it.
    int width = 0;
};

// Built anew for each call so every pointer aims into the record passed in. The medical cells not
// listed here (row 0 cells 0, 2 and 3, row 1 cells 0 and 3, row 2 cell 0) are neither loaded nor
// stored.
std::vector<Binding> bindings(TOptionsRec& o)
{
    using R = TOptionsRec;
    using namespace tbl::OPTIONS;
    return {
        {DateFmt, &o.DateFmt, 15},           {TimeFmt, &o.TimeFmt, 5},
        {Med_A_1, &o.Medical[R::ATP][1]},    {Med_C_1, &o.Medical[R::Commercial][1]},
        {Med_C_2, &o.Medical[R::Commercial][2]}, {Med_P_1, &o.Medical[R::Private][1]},
        {Med_P_2, &o.Medical[R::Private][2]}, {Med_P_3, &o.Medical[R::Private][3]},
        {Med_DM, &o.Med_DM, 1},              {F135297_Cnt, &o.F135297_Cnt},
        {F135297_DM, &o.F135297_DM, 1},      {F135297G_Cnt, &o.F135297G_Cnt},
        {F135297G_DM, &o.F135297G_DM, 1},    {F135299_Cnt, &o.F135299_Cnt},
        {F135299_DM, &o.F135299_DM, 1},      {F135293_Cnt, &o.F135293_Cnt},
        {F135293_DM, &o.F135293_DM, 1},      {TL_Req, &o.TL_Req},
        {TL_Cnt, &o.TL_Cnt},                 {TL_DM, &o.TL_DM, 1},
        {CompanyName, &o.CompanyName, 30},   {Address1, &o.Address1, 30},
        {Address2, &o.Address2, 30},         {Address3, &o.Address3, 30},
        {Phone, &o.Phone, 20},               {Zone, &o.Zone},
        {ZoneR, &o.ZoneR},                   {ZoneL, &o.ZoneL},
        {IsDaysMin, &o.IsDaysMin},           {IsCycMin, &o.IsCycMin},
        {IsHrsMin, &o.IsHrsMin},             {MaxBlock, &o.MaxBlock},
        {MaxDuty, &o.MaxDuty},               {Max7D, &o.Max7D},
        {Max30D, &o.Max30D},                 {Max90D, &o.Max90D},
        {Max365D, &o.Max365D},               {MaxM, &o.MaxM},
        {MaxCQ, &o.MaxCQ},                   {Max2Q, &o.Max2Q},
        {MaxYR, &o.MaxYR},                   {MinRest, &o.MinRest},
        {BlockPct, &o.BlockPct},             {MinRestHrs, &o.MinRestHrs},
        {DBIdleMins, &o.DBIdleMins},         {APIdleMins, &o.APIdleMins},
        {VOT_Cnt, &o.VOT_Cnt},               {VOT_DM, &o.VOT_DM, 1},
        {LogFormTemplate, &o.LogFormTemplate}, {PD_Ov_Std, &o.PD_Ov_Std},
        {PD_Ov_High, &o.PD_Ov_High},         {PD_HRate_Dom, &o.PD_HRate_Dom},
        {PD_HRate_Intl, &o.PD_HRate_Intl},   {PD_Day_Rate, &o.PD_Day_Rate},
        {RoundingFactor, &o.RoundingFactor}, {PresetFuelPurchasedToZero, &o.PresetFuelPurchasedToZero},
    };
}

// The letter stored for a distance unit. Statute miles and any value outside the switch give "S",
// the same letters LoadOptions reads back.
QString unitLetter(DistanceUnit unit)
{
    switch (unit) {
    case DistanceUnit::NauticalMiles:
        return QStringLiteral("N");
    case DistanceUnit::Kilometres:
        return QStringLiteral("K");
    case DistanceUnit::StatuteMiles:
        break;
    }
    return QStringLiteral("S");
}

// Opens the table for the duration, putting back the state it found.
struct KeepOpenState {
    db::Table& table;
    bool wasOpen;
    // Whether the table was active is recorded before opening it, so the destructor closes only a
    // table that this object opened.
    explicit KeepOpenState(db::Table& t) : table(t), wasOpen(t.isActive()) { table.open(); }
    ~KeepOpenState()
    {
        if (!wasOpen) {
            try {
                // Errors from close are swallowed because an exception escaping a destructor
                // during unwinding would terminate the program.
                table.close();
            } catch (...) {
            }
        }
    }
};
} // namespace

TOptionsRec& Options() { return g_options; }

void InitOptions()
{
    TOptionsRec& o = g_options;
    o.DateFmt = QStringLiteral("mm/dd/yyyy");
    o.TimeFmt = QStringLiteral("hh:mm");
    // The whole medical table is zeroed first, so the cells without a default below read 0.
    for (auto& row : o.Medical)
        for (int& cell : row)
            cell = 0;
    o.Medical[TOptionsRec::ATP][1] = 6;
    o.Medical[TOptionsRec::Commercial][1] = o.Medical[TOptionsRec::Commercial][2] = 12;
    o.Medical[TOptionsRec::Private][1] = o.Medical[TOptionsRec::Private][2] = o.Medical[TOptionsRec::Private][3] = 24;
    o.Med_DM = QStringLiteral("M");
    o.F135297_Cnt = 6;
    o.F135297_DM = QStringLiteral("M");
    o.F135297G_Cnt = 12;
    o.F135297G_DM = QStringLiteral("M");
    o.F135299_Cnt = 12;
    o.F135299_DM = QStringLiteral("M");
    o.F135293_Cnt = 6;
    o.F135293_DM = QStringLiteral("M");
    o.TL_Req = 3;
    o.TL_Cnt = 90;
    o.TL_DM = QStringLiteral("D");
    o.CompanyName = QStringLiteral("Generic Charter Inc");
    o.Address1.clear();
    o.Address2.clear();
    o.Address3.clear();
    o.Phone.clear();
    o.Zone = 0;
    o.ZoneR = 0;
    o.ZoneL = 5;
    o.IsDaysMin = 30;
    o.IsCycMin = 200;
    o.IsHrsMin = 50.0;
    o.MaxBlock = 10.0;
    o.MaxDuty = 14.0;
    o.Max7D = 34.0;
    o.Max30D = 120.0;
    o.Max90D = 500.0;
    o.Max365D = 1200.0;
    o.MaxM = 120.0;
    o.MaxCQ = 500.0;
    o.Max2Q = 800.0;
    o.MaxYR = 1200.0;
    o.MinRest = 13;
    o.BlockPct = 80;
    o.MinRestHrs = 10;
    o.DistUnits = DistanceUnit::StatuteMiles;
    o.DBIdleMins = 5;
    o.APIdleMins = 15;
    o.VOT_Cnt = 30;
    o.VOT_DM = QStringLiteral("D");
    o.LogFormTemplate = QStringLiteral("BASIC LOG SHEET");
    o.PD_Ov_Std = 81.0;
    o.PD_Ov_High = 151.0;
    o.PD_HRate_Dom = 1.41;
    o.PD_HRate_Intl = 1.66;
    o.PD_Day_Rate = 150.0;
    o.RoundingFactor = 4;
    o.PresetFuelPurchasedToZero = false;
}

void ApplyOptions(TdmOps& ops)
{
    // The store's date format and rounding are set before the signal is emitted last, so listeners
    // read the new settings; the function can be called again after any change.
    db::Session::setDateFormat(AdsDateFormat(g_options.DateFmt));
    SetRoundingThreshold(g_options.RoundingFactor);
    ops.DBIdleMins = g_options.DBIdleMins;
    ops.ApplyDisplayFormats(g_options.DateFmt, g_options.TimeFmt);
    Q_EMIT ops.editingFlagsChanged();
}

void LoadOptions(TdmOps& ops)
{
    // Defaults come first, so a missing or null column keeps its default and a failed read still
    // leaves usable values.
    InitOptions();
    try {
        db::Table& table = ops.table(QStringLiteral("tblOptions"));
        KeepOpenState open(table);
        // Only the first record is read; an empty table leaves every default in place.
        table.first();
        if (!table.isEmpty()) {
            for (const Binding& b : bindings(g_options)) {
                const db::Field* f = table.findField(b.field);
                if (!f || f->isNull())
                    continue;
                std::visit(
                    [&](auto* member) {
                        using T = std::remove_pointer_t<decltype(member)>;
                        // if constexpr chooses the conversion from the member type at compile
                        // time. For example, with width 5 a stored time format of 8 characters
                        // keeps its first 5.
                        if constexpr (std::is_same_v<T, QString>)
                            *member = b.width > 0 ? f->asString().left(b.width) : f->asString();
                        else if constexpr (std::is_same_v<T, int>)
                            *member = f->asInteger();
                        else if constexpr (std::is_same_v<T, double>)
                            *member = f->asFloat();
                        else
                            *member = f->asBoolean();
                    },
                    b.member);
            }
            // The unit is compared by its upper-cased first letter: "k" or "K" gives kilometres,
            // "N" nautical miles, "S" statute miles. Any other letter keeps the default.
            if (const db::Field* units = table.findField(tbl::OPTIONS::DistUnits); units && !units->isNull()) {
                const QChar letter = units->asString().at(0).toUpper();
                if (letter == QLatin1Char('K'))
                    g_options.DistUnits = DistanceUnit::Kilometres;
                else if (letter == QLatin1Char('N'))
                    g_options.DistUnits = DistanceUnit::NauticalMiles;
                else if (letter == QLatin1Char('S'))
                    g_options.DistUnits = DistanceUnit::StatuteMiles;
            }
        }
    } catch (const std::exception&) {
        // The error is shown but not rethrown, and members already read before it keep their
        // stored values.
        ShowError(QCoreApplication::translate("Options", "[2000] Error reading OPTIONS file."));
    }
    // Runs whether or not the read succeeded.
    ApplyOptions(ops);
}

void SaveOptions(TdmOps& ops)
{
    // Settings take effect before storing, so they apply even if the write fails or the record
    // cannot be edited.
    ApplyOptions(ops);
    try {
        db::Table& table = ops.table(QStringLiteral("tblOptions"));
        KeepOpenState open(table);
        table.first();
        // The first save appends the record. Otherwise the existing record must enter edit mode
        // through EditWithRetry, and if it cannot, the function returns without writing.
        if (table.isEmpty())
            table.append();
        else if (!EditWithRetry(table, 2, true))
            return;
        for (const Binding& b : bindings(g_options)) {
            db::Field* f = table.field(b.field);
            // Each member goes in as a QVariant of its own type; string widths are not applied on
            // save.
            std::visit([&](auto* member) { f->setValue(QVariant::fromValue(*member)); }, b.member);
        }
        table.field(tbl::OPTIONS::DistUnits)->setValue(unitLetter(g_options.DistUnits));
        table.post();
    } catch (const db::SilentAbort&) {
    } catch (const std::exception&) {
        // Cancelling drops the half-written edit, and a failure of the cancel itself is ignored so
        // the error message still shows.
        try {
            ops.table(QStringLiteral("tblOptions")).cancel();
        } catch (...) {
        }
        ShowError(QCoreApplication::translate("Options", "[2001] Error writing OPTIONS file."));
    }
}

} // namespace wg
