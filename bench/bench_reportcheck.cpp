// What checking a custom report's query costs before it runs: the query of the largest
// shipped template as the builder makes it, and a typed query with a CTE, joins and
// grouping. The check must stay far below what a report's run costs (under 1 ms).

#include "reports/customquery.h"
#include "reports/reportsqlcheck.h"
#include "reports/templatexml.h"

#include <QFile>
#include <benchmark/benchmark.h>

using namespace wg;

namespace {

void CheckBuiltQuery(benchmark::State& state)
{
    QFile file(QStringLiteral(WG_SOURCE_DIR "/resources/reports/templates/Pilot Flight Time.rtm"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the shipped template cannot be read");
        return;
    }
    const CustomQueryText query = CustomQuery::Build(TemplateXml::Read(file.readAll()).query);
    const ReportSqlCheck& check = ReportSqlCheck::Shipped();
    for (auto _ : state)
        benchmark::DoNotOptimize(check.require(query.sql, query.params.size()));
    state.counters["chars"] = double(query.sql.size());
}

void CheckTypedQuery(benchmark::State& state)
{
    const QString sql = QStringLiteral(
        "WITH recent AS (SELECT Pilot_No, Block_Time, Dep_Date FROM PILOTLOG WHERE Dep_Date >= CURRENT_DATE - 90)\n"
        "SELECT P.Last_Name, P.First_Name, COUNT(*) AS Legs, SUM(R.Block_Time) AS Hours, MAX(R.Dep_Date) AS Latest\n"
        "FROM PILOTS P INNER JOIN recent R ON R.Pilot_No = P.Pilot_No LEFT JOIN RATINGS G ON G.Pilot_No = P.Pilot_No\n"
        "WHERE (P.Inactive = FALSE OR P.Inactive IS NULL) AND UPPER(P.Last_Name) LIKE 'O%'\n"
        "GROUP BY P.Last_Name, P.First_Name HAVING SUM(R.Block_Time) > 0 ORDER BY Hours DESC, P.Last_Name");
    const ReportSqlCheck& check = ReportSqlCheck::Shipped();
    for (auto _ : state)
        benchmark::DoNotOptimize(check.require(sql, 0));
    state.counters["chars"] = double(sql.size());
}

} // namespace

BENCHMARK(CheckBuiltQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(CheckTypedQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
