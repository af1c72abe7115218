/*
 * Builds the CURRENCY and CHECKSDUE session tables from the pilot, aircraft, logbook, shift,
 * check-ride and rating tables. CompileCurrency keys a result on the logbook stamp, the moment,
 * the zone, the mode and the logbook flag, and skips the compile when the key equals the last one.
 * compile() reads each source table once and hands every row to the active pilot's PilotState by
 * trimmed pilot number. It then writes a row per pilot and rating line in one transaction.
 * CompileChecksDue queries ratings and check rides per pilot and writes a row for each dated item.
 */
#include "dmcurrency.h"

#include "currencyperiods.h"
#include "fieldreader.h"
#include "pilotcurrency.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/timecalc.h"
#include "platform/db/dialect.h"
#include "platform/db/rowinserter.h"
#include "platform/db/schema.h"
#include "platform/dialogs/dialogs.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QHash>
#include <QScopeGuard>
#include <memory>
#include <vector>

namespace wg {

using namespace tbl;

namespace {
QString tr(const char* text) { return QCoreApplication::translate("TdmCurrency", text); }

struct ActivePilot {
    QString number, lastName, firstName;
    QVariant medP, medC, medA;
    double max24h = 0;
};

QList<ActivePilot> activePilots(db::Connection& data)
{
    QList<ActivePilot> pilots;
    FieldReader reader(data, PILOTS::TableName,
                       {PILOTS::Pilot_No, PILOTS::Last_Name, PILOTS::First_Name, PILOTS::Med_Due_P, PILOTS::Med_Due_C,
                        PILOTS::Med_Due_A, PILOTS::Max24H, PILOTS::Inactive},
                       QStringLiteral("ORDER BY Pilot_No"));
    reader.forEach({}, [&pilots](const QVariantList& v) {
        // v follows the field list above. Index 7 is Inactive, so only pilots not marked inactive
        // are kept.
        if (!v[7].toBool())
            pilots.append({v[0].toString(), v[1].toString(), v[2].toString(), v[3], v[4], v[5], v[6].toDouble()});
    });
    return pilots;
}

QHash<QString, CurrencyAircraft> fleet(db::Connection& data)
{
    QHash<QString, CurrencyAircraft> aircraft;
    FieldReader reader(data, AIRCRAFT::TableName,
                       {AIRCRAFT::Acft_No, AIRCRAFT::Category, AIRCRAFT::Class, AIRCRAFT::Acft_Type, AIRCRAFT::Rating_Req});
    reader.forEach({}, [&aircraft](const QVariantList& v) {
        // Keyed by trimmed aircraft number, with category, class and type uppercased, so logbook
        // lookups must trim and comparisons ignore case.
        aircraft.insert(v[0].toString().trimmed(), {v[1].toString().trimmed().toUpper(), v[2].toString().trimmed().toUpper(),
                                                    v[3].toString().trimmed().toUpper(), v[4].toBool()});
    });
    return aircraft;
}

// Converted through the dialect so that query parameters take the stored timestamp form.
QVariant stored(TDateTime moment) { return db::Dialect::toStorage(db::FieldType::Timestamp, moment.toQt()); }
// A null value gives a null TDateTime, which local() in compile passes through unchanged.
TDateTime momentOf(const QVariant& v) { return v.isNull() ? TDateTime() : TDateTime::fromQt(v.toDateTime()); }
// Rounds through RoundToTenths, then divides by 60 to give hours.
double tenths(int minutes) { return RoundToTenths(minutes) / 60.0; }

// The progress window for the life of a compile.
class Progress {
public:
    explicit Progress(const QString& caption) { dialogs().showWorking(caption, tr("Preparing..."), true, Dialogs::Animation::None, false); }
    ~Progress() { dialogs().hideWorking(); }
    void pilot(int index, int count, const QString& lastName)
    {
        dialogs().setWorkingStatus(tr("scanning records for %1...").arg(lastName.trimmed()));
        // A percentage of pilots done: index 3 of 12 gives 25. An empty list shows 100 instead of
        // dividing by zero.
        dialogs().setWorkingProgress(count > 0 ? index * 100 / count : 100);
    }
};

QList<db::FieldDef> fieldsOf(db::Connection& session, const QString& table)
{
    return db::schema::tableFields(session, table);
}
} // namespace

TdmCurrency::TdmCurrency(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
}

// Makes the next CompileCurrency run even if its key is unchanged.
void TdmCurrency::ResetCurrencyCache() { m_last.reset(); }

QVariant TdmCurrency::logbookStamp() const
{
    QVariant stamp;
    // Only the first CURSYNC row by WG_ROWID gives the stamp. Later rows are read but ignored.
    FieldReader(*m_ops.adcOps(), CURSYNC::TableName, {CURSYNC::Last_PilotLog_Update}, QStringLiteral("ORDER BY WG_ROWID"))
        .forEach({}, [&stamp](const QVariantList& v) {
            if (!stamp.isValid())
                stamp = v[0];
        });
    // No record: the stamp counts as unchanged.
    return stamp.isValid() ? stamp : (m_last ? m_last->stamp : QVariant());
}

bool TdmCurrency::CompileCurrency(int zone, Mode mode, bool skipLogbook, const QDateTime& asOf)
{
    // A change in any of these five values forces a new compile.
    const Key key{logbookStamp(), TDateTime::fromQt(asOf), zone, mode, skipLogbook};
    if (m_last && *m_last == key)
        return false;
    m_last.reset(); // a failed compile leaves nothing to reuse
    compile(zone, mode, skipLogbook, asOf);
    // Set only after compile() returns. If compile() throws, m_last stays empty.
    m_last = key;
    m_asOf = asOf;
    return true;
}

namespace {
struct RatingLine {
    QString category, cls, type;
    QVariant checkDue;
};

// One active pilot's figures while the compile reads every table once.
struct PilotState {
    PilotState(const ActivePilot& p, const CurrencyPeriods& periods)
        : pilot(p)
        , figures(periods)
        , limit(int(p.max24h * 60))
    {
    }
    ActivePilot pilot;
    PilotCurrency figures;
    LimitWalk limit;
    QDate checkDue;
    QList<RatingLine> ratings;
};
} // namespace

void TdmCurrency::compile(int zone, Mode mode, bool skipLogbook, const QDateTime& asOf)
{
    BusyCursor busy;
    Progress progress(tr("Compiling currency & limitations information..."));
    db::Connection& data = *m_ops.adcOps();
    db::Connection& session = m_ops.adcSession();
    // Periods are built from asOf's wall-clock time, which is local to the zone.
    const CurrencyPeriods periods(TDateTime::fromQt(asOf), Options());
    // zulu adds the zone hours to a local time and local takes them off. A null moment stays null.
    const auto zulu = [zone](TDateTime local) { return AddZoneHours(zone, local); };
    const auto local = [zone](const QVariant& zuluMoment) {
        const TDateTime m = momentOf(zuluMoment);
        return m.isNull() ? m : AddZoneHours(-zone, m);
    };
    const TDateTime e = periods.dayEnd();
    const bool full = mode == Mode::Full;
    const QHash<QString, CurrencyAircraft> aircraft = fleet(data);

    // Every active pilot's accumulators, in pilot order; each table is then read once.
    std::vector<std::unique_ptr<PilotState>> states;
    QHash<QString, PilotState*> byNumber;
    for (const ActivePilot& pilot : activePilots(data)) {
        states.push_back(std::make_unique<PilotState>(pilot, periods));
        // QHash::insert replaces an existing key, so a repeated pilot number leaves only the later
        // state reachable.
        byNumber.insert(pilot.number.trimmed(), states.back().get());
    }
    // A row whose pilot is inactive or unknown gives nullptr, and the readers skip it.
    const auto stateOf = [&byNumber](const QVariant& number) { return byNumber.value(number.toString().trimmed()); };

    // The logbook newest first, back to a day before the scan start, up to the day's end.
    if (!skipLogbook || full) {
        const TDateTime scanStart = periods.scanStart();
        FieldReader(data, PILOTLOG::TableName,
                    {PILOTLOG::Pilot_No, PILOTLOG::Out_TS, PILOTLOG::In_TS, PILOTLOG::Type_Of_Time, PILOTLOG::Day_TO,
                     PILOTLOG::Day_Ldg, PILOTLOG::Nit_TO, PILOTLOG::Nit_Ldg, PILOTLOG::Apch, PILOTLOG::Hold, PILOTLOG::Acft_No},
                    QStringLiteral("WHERE Out_TS > ? AND Out_TS < ? ORDER BY Dep_Date DESC, Time_Out DESC, WG_ROWID DESC"))
            .forEach({stored(zulu(scanStart).addDays(-1)), stored(zulu(e))}, [&](const QVariantList& v) {
                PilotState* state = stateOf(v[0]);
                if (!state)
                    return;
                CurrencyLogEntry entry;
                entry.out = local(v[1]);
                entry.in = local(v[2]);
                entry.blockTime = Is135Time(v[3].toString());
                entry.landings = {v[4].toInt(), v[5].toInt(), v[6].toInt(), v[7].toInt()};
                entry.approaches = {v[8].toInt(), v[9].toInt()};
                entry.aircraft = aircraft.value(v[10].toString().trimmed());
                if (!skipLogbook)
                    state->figures.addLogEntry(entry);
                // Only entries ending after the scan start feed the limit walk, and they arrive
                // newest first from the query order.
                if (full && entry.in > scanStart)
                    state->limit.add(entry);
            });
    }
    // The shifts that end after the start of the month or quarter and begin before its end.
    if (full) {
        const PeriodRange& month = periods[CurrencyPeriod::Month];
        const PeriodRange& quarter = periods[CurrencyPeriod::Quarter];
        FieldReader(data, SHIFTLOG::TableName, {SHIFTLOG::Pilot_No, SHIFTLOG::On_Duty, SHIFTLOG::Off_Duty},
                    QStringLiteral("WHERE Off_Duty > ? AND On_Duty < ? ORDER BY On_Date, On_Time, WG_ROWID"))
            .forEach({stored(zulu(std::min(month.start, quarter.start))), stored(zulu(std::max(month.end, quarter.end)))},
                     [&](const QVariantList& v) {
                         if (PilotState* state = stateOf(v[0]))
                             state->figures.addShift({local(v[1]), local(v[2])});
                     });
    }
    // The earliest check ride due; a check without a due date has nothing to fall due.
    FieldReader(data, CHKRIDES::TableName, {CHKRIDES::Pilot_No, CHKRIDES::Check_Due}).forEach({}, [&](const QVariantList& v) {
        PilotState* state = stateOf(v[0]);
        const QDate due = v[1].toDate();
        // Keeps the earliest valid due date over all of a pilot's check rides.
        if (state && due.isValid() && (!state->checkDue.isValid() || due < state->checkDue))
            state->checkDue = due;
    });
    FieldReader(data, RATINGS::TableName, {RATINGS::Pilot_No, RATINGS::Category, RATINGS::Class, RATINGS::Type, RATINGS::Check_Due},
                QStringLiteral("ORDER BY WG_ROWID"))
        .forEach({}, [&](const QVariantList& v) {
            if (PilotState* state = stateOf(v[0]))
                state->ratings.append({v[1].toString().trimmed(), v[2].toString().trimmed(), v[3].toString().trimmed(), v[4]});
        });

    // Column positions are keyed by uppercased name, so the names passed to set() match regardless
    // of case.
    const QList<db::FieldDef> outFields = fieldsOf(session, QStringLiteral("CURRENCY"));
    QHash<QString, qsizetype> column;
    for (qsizetype i = 0; i < outFields.size(); ++i)
        column.insert(outFields[i].name.toUpper(), i);
    db::Transaction transaction(session);
    // The table is emptied and refilled within one transaction.
    db::schema::zapTable(session, QStringLiteral("CURRENCY"));
    db::RowInserter out(session, QStringLiteral("CURRENCY"), outFields);
    int index = 0;
    for (const auto& state : states) {
        const ActivePilot& pilot = state->pilot;
        PilotCurrency& figures = state->figures;
        progress.pilot(index++, int(states.size()), pilot.lastName);
        QVariant limitedAfter, unrestrictedAfter;
        if (full) {
            // Rest periods are closed only in full mode, before RQ and RM are read below.
            figures.finishRests();
            // Used when Max24H is 1 hour or less: both moments are then 24 hours before the day's
            // end.
            LimitMoments moments{e.addSeconds(-24 * 3600), e.addSeconds(-24 * 3600)};
            if (pilot.max24h <= 1)
                ShowWarning(tr("Block Time Limit field (see Pilot Log) for [%1] contains an invalid value. Currency "
                               "calculations may be affected.")
                                .arg(pilot.lastName.trimmed()));
            else
                moments = state->limit.moments(e);
            // In mode 1 both stay null QVariants.
            limitedAfter = moments.limitedAfter.toQt();
            unrestrictedAfter = moments.unrestrictedAfter.toQt();
        }

        // One row serves all of this pilot's lines. Pilot fields are set once, and each line
        // overwrites its own fields before inserting.
        QVariantList row(outFields.size());
        const auto set = [&](const char* name, const QVariant& value) {
            const qsizetype at = column.value(QString::fromLatin1(name).toUpper(), -1);
            if (at < 0)
                throw db::DbError(db::ErrorCode::General, QStringLiteral("CURRENCY has no field %1").arg(QLatin1String(name)));
            row[at] = value;
        };
        set("Pilot_No", pilot.number);
        set("Last_Name", pilot.lastName);
        set("First_Name", pilot.firstName);
        set("Med_Due_P", pilot.medP);
        set("Med_Due_C", pilot.medC);
        set("Med_Due_A", pilot.medA);
        set("RQ", figures.restQuarter);
        set("RM", figures.restMonth);
        // Follows the order of CurrencyPeriod's first nine values, Hours24 to Year, so index p is
        // period p.
        const char* const blockFields[] = {"B24H", "B7D", "B30D", "B90D", "B365D", "BM", "BCQ", "BLQ", "BYR"};
        for (int p = 0; p < kBlockPeriodCount; ++p)
            set(blockFields[p], tenths(figures.blockMinutes[std::size_t(p)]));
        set("B2Q", tenths(figures.blockMinutes[std::size_t(CurrencyPeriod::Quarter)]
                          + figures.blockMinutes[std::size_t(CurrencyPeriod::LastQuarter)]));
        set("Max24H", int(pilot.max24h));
        set("LimitedAfter", limitedAfter);
        set("UnrestrictedAfter", unrestrictedAfter);
        set("ChkDue", state->checkDue.isValid() ? QVariant(state->checkDue) : QVariant());
        const QString all = QStringLiteral("(all)");
        const auto line = [&](const QString& category, const QString& cls, const QString& type, const QVariant& due) {
            // "(all)" looks counts up under PilotCurrency::kNonSpecific. Any other type is
            // uppercased, like the category and class.
            const QString key = type == all ? PilotCurrency::kNonSpecific : type.toUpper();
            const auto l = figures.landings.counts(category.toUpper(), cls.toUpper(), key);
            const auto a = figures.approaches.counts(category.toUpper(), cls.toUpper(), key);
            set("Category", category);
            set("Class", cls);
            set("Type", type);
            set("Check_Due", due);
            set("Day_TO", l[0]);
            set("Day_Ldg", l[1]);
            set("Nit_TO", l[2]);
            set("Nit_Ldg", l[3]);
            set("Apch", a[0]);
            set("Hold", a[1]);
            out.insert(row);
        };
        // The two airplane lines are written for every pilot, with or without a matching rating.
        line(QStringLiteral("AIR"), QStringLiteral("SEL"), all, {});
        line(QStringLiteral("AIR"), QStringLiteral("MEL"), all, {});
        for (const RatingLine& rating : state->ratings) {
            // A typed rating gets its own line with its check due date. An untyped rating gets an
            // "(all)" line, unless it is AIR SEL or AIR MEL, which already have one.
            const bool airplane = rating.category.toUpper() == QLatin1String("AIR")
                                  && (rating.cls.toUpper() == QLatin1String("SEL") || rating.cls.toUpper() == QLatin1String("MEL"));
            if (!rating.type.isEmpty())
                line(rating.category, rating.cls, rating.type, rating.checkDue);
            else if (!airplane)
                line(rating.category, rating.cls, all, {});
        }
    }
    // Flushed before the commit so every inserted row is included.
    out.finish();
    transaction.commit();
}

void TdmCurrency::CompileChecksDue()
{
    BusyCursor busy;
    Progress progress(tr("Compiling report data..."));
    db::Connection& data = *m_ops.adcOps();
    db::Connection& session = m_ops.adcSession();
    const QList<ActivePilot> pilots = activePilots(data);
    // Built once and run per pilot, with the pilot number as the single parameter.
    const FieldReader ratings(data, RATINGS::TableName, {RATINGS::Type, RATINGS::Check_Due},
                              QStringLiteral("WHERE Pilot_No = ? ORDER BY WG_ROWID"));
    const FieldReader chkRides(data, CHKRIDES::TableName, {CHKRIDES::Description, CHKRIDES::Check_Due},
                               QStringLiteral("WHERE Pilot_No = ? ORDER BY WG_ROWID"));
    const QList<db::FieldDef> outFields = fieldsOf(session, QStringLiteral("CHECKSDUE"));
    db::Transaction transaction(session);
    db::schema::zapTable(session, QStringLiteral("CHECKSDUE"));
    db::RowInserter out(session, QStringLiteral("CHECKSDUE"), outFields);
    int index = 0;
    for (const ActivePilot& pilot : pilots) {
        progress.pilot(index++, int(pilots.size()), pilot.lastName);
        // Writes a row only for a non-null value that converts to a valid date. The first column
        // is left null.
        const auto due = [&](const QString& what, const QVariant& when) {
            if (!when.isNull() && when.toDate().isValid())
                out.insert({QVariant(), pilot.number, pilot.lastName, pilot.firstName, what, when});
        };
        due(tr("ATP Medical"), pilot.medA);
        due(tr("Commercial Medical"), pilot.medC);
        due(tr("Private Medical"), pilot.medP);
        ratings.forEach({pilot.number}, [&](const QVariantList& v) {
            // Ratings without a type are skipped. Others are named after the type followed by "
            // Checkride".
            if (!v[0].toString().trimmed().isEmpty())
                due(v[0].toString().trimmed() + tr(" Checkride"), v[1]);
        });
        // Check rides keep their description exactly as stored.
        chkRides.forEach({pilot.number}, [&](const QVariantList& v) { due(v[0].toString(), v[1]); });
    }
    out.finish();
    transaction.commit();
}

} // namespace wg
