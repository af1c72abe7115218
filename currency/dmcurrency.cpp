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
        aircraft.insert(v[0].toString().trimmed(), {v[1].toString().trimmed().toUpper(), v[2].toString().trimmed().toUpper(),
                                                    v[3].toString().trimmed().toUpper(), v[4].toBool()});
    });
    return aircraft;
}

QVariant stored(TDateTime moment) { return db::Dialect::toStorage(db::FieldType::Timestamp, moment.toQt()); }
TDateTime momentOf(const QVariant& v) { return v.isNull() ? TDateTime() : TDateTime::fromQt(v.toDateTime()); }
double tenths(int minutes) { return RoundToTenths(minutes) / 60.0; }

// The progress window for the life of a compile.
class Progress {
public:
    explicit Progress(const QString& caption) { dialogs().showWorking(caption, tr("Preparing..."), true, Dialogs::Animation::None, false); }
    ~Progress() { dialogs().hideWorking(); }
    void pilot(int index, int count, const QString& lastName)
    {
        dialogs().setWorkingStatus(tr("scanning records for %1...").arg(lastName.trimmed()));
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

void TdmCurrency::ResetCurrencyCache() { m_last.reset(); }

QVariant TdmCurrency::logbookStamp() const
{
    QVariant stamp;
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
    const Key key{logbookStamp(), asOf, zone, mode, skipLogbook};
    if (m_last && *m_last == key)
        return false;
    m_last.reset(); // a failed compile leaves nothing to reuse
    compile(zone, mode, skipLogbook, asOf);
    m_last = key;
    m_asOf = asOf;
    return true;
}

void TdmCurrency::compile(int zone, Mode mode, bool skipLogbook, const QDateTime& asOf)
{
    BusyCursor busy;
    Progress progress(tr("Compiling currency & limitations information..."));
    db::Connection& data = *m_ops.adcOps();
    db::Connection& session = m_ops.adcSession();
    const TOptionsRec& options = Options();
    const CurrencyPeriods periods(TDateTime::fromQt(asOf), options);
    const auto zulu = [zone](TDateTime local) { return AddZoneHours(zone, local); };
    const auto local = [zone](const QVariant& zuluMoment) {
        const TDateTime m = momentOf(zuluMoment);
        return m.isNull() ? m : AddZoneHours(-zone, m);
    };
    const TDateTime e = periods.dayEnd();
    const QHash<QString, CurrencyAircraft> aircraft = fleet(data);
    const QList<ActivePilot> pilots = activePilots(data);

    const FieldReader logbook(data, PILOTLOG::TableName,
                              {PILOTLOG::Out_TS, PILOTLOG::In_TS, PILOTLOG::Type_Of_Time, PILOTLOG::Day_TO, PILOTLOG::Day_Ldg,
                               PILOTLOG::Nit_TO, PILOTLOG::Nit_Ldg, PILOTLOG::Apch, PILOTLOG::Hold, PILOTLOG::Acft_No},
                              QStringLiteral("WHERE Pilot_No = ? AND Out_TS > ? AND Out_TS < ? "
                                             "ORDER BY Dep_Date DESC, Time_Out DESC, WG_ROWID DESC"));
    const FieldReader limitEntries(data, PILOTLOG::TableName, {PILOTLOG::Out_TS, PILOTLOG::In_TS, PILOTLOG::Type_Of_Time},
                                   QStringLiteral("WHERE Pilot_No = ? AND In_TS > ? AND Out_TS < ? "
                                                  "ORDER BY Dep_Date DESC, Time_Out DESC, WG_ROWID DESC"));
    const FieldReader shifts(data, SHIFTLOG::TableName, {SHIFTLOG::On_Duty, SHIFTLOG::Off_Duty},
                             QStringLiteral("WHERE Pilot_No = ? AND Off_Duty > ? AND On_Duty < ? "
                                            "ORDER BY On_Date, On_Time, WG_ROWID"));
    const FieldReader chkRides(data, CHKRIDES::TableName, {CHKRIDES::Check_Due}, QStringLiteral("WHERE Pilot_No = ?"));
    const FieldReader ratings(data, RATINGS::TableName, {RATINGS::Category, RATINGS::Class, RATINGS::Type, RATINGS::Check_Due},
                              QStringLiteral("WHERE Pilot_No = ? ORDER BY WG_ROWID"));

    db::schema::zapTable(session, QStringLiteral("CURRENCY"));
    const QList<db::FieldDef> outFields = fieldsOf(session, QStringLiteral("CURRENCY"));
    db::RowInserter out(session, QStringLiteral("CURRENCY"), outFields);
    QHash<QString, qsizetype> column;
    for (qsizetype i = 0; i < outFields.size(); ++i)
        column.insert(outFields[i].name.toUpper(), i);

    const QVariant scanFrom = stored(zulu(periods.scanStart()).addDays(-1));
    const QVariant dayEndZulu = stored(zulu(e));
    const PeriodRange& month = periods[CurrencyPeriod::Month];
    const PeriodRange& quarter = periods[CurrencyPeriod::Quarter];
    const QVariant restFrom = stored(zulu(std::min(month.start, quarter.start)));
    const QVariant restTo = stored(zulu(std::max(month.end, quarter.end)));

    int index = 0;
    for (const ActivePilot& pilot : pilots) {
        progress.pilot(index++, int(pilots.size()), pilot.lastName);
        PilotCurrency figures(periods);
        const auto entryOf = [&](const QVariantList& v) {
            CurrencyLogEntry entry;
            entry.out = local(v[0]);
            entry.in = local(v[1]);
            entry.blockTime = Is135Time(v[2].toString());
            return entry;
        };
        if (!skipLogbook)
            logbook.forEach({pilot.number, scanFrom, dayEndZulu}, [&](const QVariantList& v) {
                CurrencyLogEntry entry = entryOf(v);
                entry.landings = {v[3].toInt(), v[4].toInt(), v[5].toInt(), v[6].toInt()};
                entry.approaches = {v[7].toInt(), v[8].toInt()};
                entry.aircraft = aircraft.value(v[9].toString().trimmed());
                figures.addLogEntry(entry);
            });
        QVariant limitedAfter, unrestrictedAfter;
        if (mode == Mode::Full) {
            QList<DutySpan> spans;
            shifts.forEach({pilot.number, restFrom, restTo},
                           [&](const QVariantList& v) { spans.append({local(v[0]), local(v[1])}); });
            figures.countRest(spans);
            LimitMoments moments{e.addSeconds(-24 * 3600), e.addSeconds(-24 * 3600)};
            if (pilot.max24h <= 1) {
                ShowWarning(tr("Block Time Limit field (see Pilot Log) for [%1] contains an invalid value. Currency "
                               "calculations may be affected.")
                                .arg(pilot.lastName.trimmed()));
            } else {
                QList<CurrencyLogEntry> recent;
                limitEntries.forEach({pilot.number, stored(zulu(periods.scanStart())), dayEndZulu},
                                     [&](const QVariantList& v) { recent.append(entryOf(v)); });
                moments = CalcLimitMoments(recent, int(pilot.max24h * 60), e);
            }
            limitedAfter = moments.limitedAfter.toQt();
            unrestrictedAfter = moments.unrestrictedAfter.toQt();
        }
        // The earliest check ride due; a check without a due date has nothing to fall due.
        QDate checkDue;
        chkRides.forEach({pilot.number}, [&checkDue](const QVariantList& v) {
            const QDate due = v[0].toDate();
            if (due.isValid() && (!checkDue.isValid() || due < checkDue))
                checkDue = due;
        });

        QVariantList row(outFields.size());
        const auto set = [&](const char* name, const QVariant& value) { row[column.value(QString::fromLatin1(name).toUpper())] = value; };
        set("Pilot_No", pilot.number);
        set("Last_Name", pilot.lastName);
        set("First_Name", pilot.firstName);
        set("Med_Due_P", pilot.medP);
        set("Med_Due_C", pilot.medC);
        set("Med_Due_A", pilot.medA);
        set("RQ", figures.restQuarter);
        set("RM", figures.restMonth);
        const char* const blockFields[] = {"B24H", "B7D", "B30D", "B90D", "B365D", "BM", "BCQ", "BLQ", "BYR"};
        for (int p = 0; p < kBlockPeriodCount; ++p)
            set(blockFields[p], tenths(figures.blockMinutes[std::size_t(p)]));
        set("B2Q", tenths(figures.blockMinutes[std::size_t(CurrencyPeriod::Quarter)]
                          + figures.blockMinutes[std::size_t(CurrencyPeriod::LastQuarter)]));
        set("Max24H", int(pilot.max24h));
        set("LimitedAfter", limitedAfter);
        set("UnrestrictedAfter", unrestrictedAfter);
        set("ChkDue", checkDue.isValid() ? QVariant(checkDue) : QVariant());
        const auto line = [&](const QString& category, const QString& cls, const QString& type, const QVariant& due) {
            const QString key = type == QLatin1String("(all)") ? PilotCurrency::kNonSpecific : type.toUpper();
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
        const QString all = QStringLiteral("(all)");
        line(QStringLiteral("AIR"), QStringLiteral("SEL"), all, {});
        line(QStringLiteral("AIR"), QStringLiteral("MEL"), all, {});
        ratings.forEach({pilot.number}, [&](const QVariantList& v) {
            const QString category = v[0].toString().trimmed();
            const QString cls = v[1].toString().trimmed();
            const QString type = v[2].toString().trimmed();
            if (!type.isEmpty())
                line(category, cls, type, v[3]);
            else if (!(category.toUpper() == QLatin1String("AIR")
                       && (cls.toUpper() == QLatin1String("SEL") || cls.toUpper() == QLatin1String("MEL"))))
                line(category, cls, all, {});
        });
    }
    out.finish();
}

void TdmCurrency::CompileChecksDue()
{
    BusyCursor busy;
    Progress progress(tr("Compiling report data..."));
    db::Connection& data = *m_ops.adcOps();
    db::Connection& session = m_ops.adcSession();
    const QList<ActivePilot> pilots = activePilots(data);
    const FieldReader ratings(data, RATINGS::TableName, {RATINGS::Type, RATINGS::Check_Due},
                              QStringLiteral("WHERE Pilot_No = ? ORDER BY WG_ROWID"));
    const FieldReader chkRides(data, CHKRIDES::TableName, {CHKRIDES::Description, CHKRIDES::Check_Due},
                               QStringLiteral("WHERE Pilot_No = ? ORDER BY WG_ROWID"));
    db::schema::zapTable(session, QStringLiteral("CHECKSDUE"));
    const QList<db::FieldDef> outFields = fieldsOf(session, QStringLiteral("CHECKSDUE"));
    db::RowInserter out(session, QStringLiteral("CHECKSDUE"), outFields);
    int index = 0;
    for (const ActivePilot& pilot : pilots) {
        progress.pilot(index++, int(pilots.size()), pilot.lastName);
        const auto due = [&](const QString& what, const QVariant& when) {
            if (!when.isNull() && when.toDate().isValid())
                out.insert({QVariant(), pilot.number, pilot.lastName, pilot.firstName, what, when});
        };
        due(tr("ATP Medical"), pilot.medA);
        due(tr("Commercial Medical"), pilot.medC);
        due(tr("Private Medical"), pilot.medP);
        ratings.forEach({pilot.number}, [&](const QVariantList& v) {
            if (!v[0].toString().trimmed().isEmpty())
                due(v[0].toString().trimmed() + tr(" Checkride"), v[1]);
        });
        chkRides.forEach({pilot.number}, [&](const QVariantList& v) { due(v[0].toString(), v[1]); });
    }
    out.finish();
}

} // namespace wg
