/*
 * Wires the airport rules onto the module's airport table. Inserts are guarded and made through
 * tblAirportsInsert, and the entry registry gets a factory for airport entries. A post is checked
 * for coordinates and zone, and the decimal latitude and longitude are recomputed whenever one of
 * their parts changes.
 */
#include "airportrules.h"

#include "datacore/dmops.h"
#include "datacore/geodesy.h"
#include "schema/tables.h"

namespace wg {

namespace {
// Airports as the airport window adds them.
class AirportEntry : public TableEntry {
public:
    AirportEntry(TdmOps& ops, AirportRules& rules)
        : m_ops(ops)
        , m_rules(rules)
    {
        // Failing to open throws a rule error, so no entry exists for a table that did not open.
        if (!m_ops.OpenAirports(true))
            throw db::RuleError(AirportRules::tr("The airport table cannot be opened."));
    }
    // Closes what the constructor opened, for as long as the entry lived.
    ~AirportEntry() override { m_ops.OpenAirports(false); }

    db::Table& table() override { return m_ops.table(QStringLiteral("tblAirports")); }
    // The values passed in are ignored: a new record starts from the same guarded insert the
    // window uses.
    void insert(const QVariantHash&) override { m_rules.tblAirportsInsert(); }

private:
    TdmOps& m_ops;
    AirportRules& m_rules;
};
} // namespace

AirportRules::AirportRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& airports = ops.table(QStringLiteral("tblAirports"));
    ops.guardInserts(airports);
    // The factory captures this rules object, so it must outlive every entry it makes.
    ops.entries().add(tbl::AIRPORTS::TableName, [this] { return std::make_unique<AirportEntry>(m_ops, *this); });

    using namespace tbl::AIRPORTS;
    airports.events.beforePost.add(db::EventPhase::Rules, [this](db::Table& t) {
        // Posts made with AutoPosting set skip the check for latitude, longitude and zone.
        if (!m_ops.AutoPosting) {
            for (QLatin1StringView required : {Lat, Long, Zone})
                if (t.field(required)->isNull())
                    throw db::RuleError(tr("Latitude, Longitude and Time Zone information must be entered."));
        }
    }, this);

    auto latitude = [](db::Field& changed) {
        db::Table& t = changed.table();
        t.field(Lat)->setValue(CalcDecLat(t.field(Lat_D)->asFloat(), t.field(Lat_M)->asFloat(),
                                          t.field(Lat_S)->asFloat(), t.field(Lat_NS)->asString()));
    };
    auto longitude = [](db::Field& changed) {
        db::Table& t = changed.table();
        t.field(Long)->setValue(CalcDecLong(t.field(Long_D)->asFloat(), t.field(Long_M)->asFloat(),
                                            t.field(Long_S)->asFloat(), t.field(Long_EW)->asString()));
    };
    // Assigning onChange replaces any earlier handler; a change to any one of the four parts
    // recomputes the decimal latitude from all four.
    for (QLatin1StringView name : {Lat_D, Lat_M, Lat_S, Lat_NS})
        airports.field(name)->onChange = latitude;
    for (QLatin1StringView name : {Long_D, Long_M, Long_S, Long_EW})
        airports.field(name)->onChange = longitude;
}

void AirportRules::tblAirportsInsert() { m_ops.guardedInsert(m_ops.table(QStringLiteral("tblAirports"))); }

} // namespace wg
