// Loading a logbook from CSV: stored as given (100,000 rows) against a bare prepared SQL
// insert of the same rows in one transaction, and entered through the rules (10,000 rows).
// SQLite, and with WG_BENCH_PG_URI set also PostgreSQL, directly and over the network.

#include "benchdata.h"
#include "dbstructure/tableimport.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace wg;

namespace {

// The data location with a pilot and two airports.
class Logbook : public bench::BenchData {
public:
    // The pilot and the two airports the generated entries refer to.
    explicit Logbook(bench::Where where)
        : BenchData(where)
    {
        connect();
        add(QStringLiteral("PILOTS"), {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}});
        add(QStringLiteral("AIRPORTS"), {{QStringLiteral("ID"), QStringLiteral("KDEN")}, {QStringLiteral("Lat"), 39.8617},
                                         {QStringLiteral("Long"), 104.6731}});
        add(QStringLiteral("AIRPORTS"), {{QStringLiteral("ID"), QStringLiteral("KASE")}, {QStringLiteral("Lat"), 39.2232},
                                         {QStringLiteral("Long"), 106.8688}});
    }

    // Called with timing paused, so every pass loads into an empty PILOTLOG.
    void empty() { db::schema::zapTable(data(), QStringLiteral("PILOTLOG")); }
};

// One entry's cells: as exported (every figure given) or as typed (the times only).
QStringList entryCells(int n, bool typed)
{
    // Four entries a day. Time_Out is 06, 09, 12 or 15 hours with minute n%50, and Time_In is two
    // hours later. For example, n = 5 gives day +1, 09:05 and 11:05.
    const QDate date = QDate(2000, 1, 1).addDays(n / 4);
    const QString out = QTime(6 + n % 4 * 3, n % 50).toString(QStringLiteral("HH:mm"));
    const QString in = QTime(8 + n % 4 * 3, n % 50).toString(QStringLiteral("HH:mm"));
    // Legs alternate direction between the two airports.
    const QString from = n % 2 ? QStringLiteral("KASE") : QStringLiteral("KDEN");
    const QString to = n % 2 ? QStringLiteral("KDEN") : QStringLiteral("KASE");
    // The cells follow header(): a fifteen-digit entry number, pilot, ISO date, from, to, zone,
    // out, in and landings.
    QStringList cells{QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0')), QStringLiteral("P1"),
                      date.toString(Qt::ISODate), from, to, QStringLiteral("7"), out, in, QStringLiteral("1")};
    // The exported form adds figures consistent with a two-hour leg. Its note contains a comma and
    // quotes, so the CSV quoting is exercised.
    if (!typed)
        cells << QStringLiteral("2") << QStringLiteral("1.8") << QStringLiteral("2") << QStringLiteral("0")
              << QStringLiteral("135") << QStringLiteral("PIC") << QStringLiteral("Routine, \"as planned\"")
              << QStringLiteral("2026-12-13 06:00:00") << QStringLiteral("bench");
    return cells;
}

QString header(bool typed)
{
    // Nine names when typed and eighteen otherwise, matching the count of entryCells for the same
    // flag.
    QString h = QStringLiteral("Entry_No,Pilot_No,Dep_Date,From,To,Zone,Time_Out,Time_In,Day_Ldg");
    if (!typed)
        h += QStringLiteral(",Block_Time,Flit_Time,Day_Hrs,Nit_Hrs,Type_Of_Time,Seat,Notes,Modified,ModifiedBy");
    return h;
}

QString csvOf(int rows, bool typed)
{
    QString text = header(typed) + QLatin1Char('\n');
    for (int n = 0; n < rows; ++n) {
        QStringList cells = entryCells(n, typed);
        for (QString& c : cells)
            if (c.contains(QLatin1Char(',')))
                c = QLatin1Char('"') + c.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

void rowsPerSecond(benchmark::State& state)
{
    // Rows per pass times passes. kIsRate divides the total by the elapsed time.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["rows_per_s"] =
        benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// The rows of a file stored as given (every figure in the file) or entered through the
// rules (the typed values only).
void Import(benchmark::State& state, bench::Where where, ImportMode mode)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    Logbook book(where);
    // The rules mode reads the typed file, with times only, so the rules derive the remaining
    // figures. Plain mode gets every figure in the file.
    const QString csv = csvOf(int(state.range(0)), mode == ImportMode::Rules);
    for (auto _ : state) {
        // Emptying the table and copying the text into a fresh stream are excluded from timing.
        // Each pass reads its own copy from the start.
        state.PauseTiming();
        book.empty();
        QString text = csv;
        QTextStream in(&text);
        state.ResumeTiming();
        const bench::CountWork counted(state, book);
        ImportTable(book.ops, QStringLiteral("PILOTLOG"), in, mode);
    }
    rowsPerSecond(state);
}

// The baseline: the same rows, already values of their fields, through one prepared insert.
void BareSqlInsert(benchmark::State& state, bench::Where where)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    Logbook book(where);
    // Fields are taken in header order, matched case-insensitively, so fields[i] lines up with
    // cells[i].
    const QStringList names = header(false).split(QLatin1Char(','));
    QList<db::FieldDef> fields;
    for (const QString& name : names)
        for (const db::FieldDef& f : db::schema::tableFields(book.data(), QStringLiteral("PILOTLOG")))
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                fields << f;
    QList<QVariantList> rows;
    for (int n = 0; n < state.range(0); ++n) {
        const QStringList cells = entryCells(n, false);
        QVariantList values;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Each cell is parsed to its field's type, normalized and converted to storage form
            // before timing starts, so the loop measures only the SQL inserts.
            QVariant v = cells[i];
            if (fields[i].type == db::FieldType::Timestamp)
                v = QDateTime::fromString(cells[i], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (fields[i].type == db::FieldType::Date)
                v = QDate::fromString(cells[i], Qt::ISODate);
            else if (fields[i].type == db::FieldType::Time)
                v = QTime::fromString(cells[i], QStringLiteral("HH:mm"));
            values << db::Dialect::toStorage(fields[i].type, db::Dialect::normalize(fields[i], v));
        }
        rows << values;
    }
    QStringList columns;
    QStringList marks;
    for (const db::FieldDef& f : fields) {
        columns << db::Dialect::column(f.name);
        marks << QStringLiteral("?");
    }
    // One INSERT with a placeholder per column, using column names quoted by Dialect::column.
    const QString sql = QStringLiteral("INSERT INTO \"PILOTLOG\" (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (auto _ : state) {
        state.PauseTiming();
        book.empty();
        state.ResumeTiming();
        QSqlDatabase database = book.data().database();
        // All rows go in one transaction. The statement is prepared once per pass and rebound for
        // each row.
        database.transaction();
        QSqlQuery insert(database);
        insert.prepare(sql);
        for (const QVariantList& values : std::as_const(rows)) {
            for (qsizetype i = 0; i < values.size(); ++i)
                insert.bindValue(int(i), values[i]);
            if (!insert.exec())
                state.SkipWithError("insert failed");
        }
        database.commit();
    }
    rowsPerSecond(state);
}

} // namespace

// This baseline and the as-given import both load 100,000 rows, so their timings compare directly.
// The rules import loads 10,000 rows in one pass.
BENCHMARK_CAPTURE(BareSqlInsert, sqlite, bench::Where::SQLite)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Import, sqlite_as_given, bench::Where::SQLite, ImportMode::Plain)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Import, sqlite_rules, bench::Where::SQLite, ImportMode::Rules)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
WG_BENCH_ON_SERVER(BareSqlInsert, postgres, ->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3));
WG_BENCH_ON_SERVER(Import, postgres_as_given, ->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3), ImportMode::Plain);
WG_BENCH_ON_SERVER(Import, postgres_rules, ->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1), ImportMode::Rules);

BENCHMARK_MAIN();
