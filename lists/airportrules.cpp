#include "airportrules.h"

#include "datacore/dmops.h"
#include "datacore/geodesy.h"

namespace wg {

AirportRules::AirportRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& airports = ops.table(QStringLiteral("tblAirports"));
    ops.guardInserts(airports);

    airports.events.beforePost.add(db::EventPhase::Rules, [this](db::Table& t) {
        if (!m_ops.AutoPosting) {
            for (const char* required : {"Lat", "Long", "Zone"})
                if (t.field(QString::fromLatin1(required))->isNull())
                    throw db::RuleError(tr("Latitude, Longitude and Time Zone information must be entered."));
        }
    }, this);

    auto latitude = [](db::Field& changed) {
        db::Table& t = changed.table();
        t.field(QStringLiteral("Lat"))
            ->setValue(CalcDecLat(t.field(QStringLiteral("Lat_D"))->asFloat(), t.field(QStringLiteral("Lat_M"))->asFloat(),
                                  t.field(QStringLiteral("Lat_S"))->asFloat(), t.field(QStringLiteral("Lat_NS"))->asString()));
    };
    auto longitude = [](db::Field& changed) {
        db::Table& t = changed.table();
        t.field(QStringLiteral("Long"))
            ->setValue(CalcDecLong(t.field(QStringLiteral("Long_D"))->asFloat(), t.field(QStringLiteral("Long_M"))->asFloat(),
                                   t.field(QStringLiteral("Long_S"))->asFloat(), t.field(QStringLiteral("Long_EW"))->asString()));
    };
    for (const char* name : {"Lat_D", "Lat_M", "Lat_S", "Lat_NS"})
        airports.field(QString::fromLatin1(name))->onChange = latitude;
    for (const char* name : {"Long_D", "Long_M", "Long_S", "Long_EW"})
        airports.field(QString::fromLatin1(name))->onChange = longitude;
}

void AirportRules::tblAirportsInsert() { m_ops.guardedInsert(m_ops.table(QStringLiteral("tblAirports"))); }

} // namespace wg
