/*
 * Checks the filter expression language on each backend. The fixture loads four FLTLEG legs, and
 * matching() opens the table with a filter and lists the legs that pass in BYLOGLEG order. Cases
 * cover comparisons, two spellings of the boolean operators, functions, dates, timestamps and
 * nulls, quoting, refused expressions, nesting depth and the session date format.
 */
#include "platform/db/expression.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "support/backends.h"
#include "support/sampletables.h"

#include <QTimeZone>

using namespace wg;
using namespace wg::db;

namespace {

class Filters : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        test::createFlightTables(db());
        struct Leg {
            const char* log;
            int leg;
            const char* from;
            QDate date;
            QDateTime out;
            double hobbs;
        };
        // Leg "200" has lower-case "kden", no Out_TS and Hobbs 0, and "O'Hare" holds a quote.
        // These cases exercise the case, null and quoting checks.
        const Leg legs[] = {
            {"100", 1, "KDEN", QDate(2026, 3, 1), QDateTime(QDate(2026, 3, 1), QTime(23, 30), Qt::UTC), 1.5},
            {"100", 2, "KASE", QDate(2026, 3, 2), QDateTime(QDate(2026, 3, 2), QTime(4, 30), Qt::UTC), 0.4},
            {"O'Hare", 1, "KORD", QDate(2026, 3, 2), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), 2.0},
            {"200", 1, "kden", QDate(2026, 4, 15), {}, 0.0},
        };
        for (const Leg& l : legs) {
            QVariantMap row{{QStringLiteral("Log_No"), QString::fromLatin1(l.log)},
                            {QStringLiteral("Leg"), l.leg},
                            {QStringLiteral("From"), QString::fromLatin1(l.from)},
                            {QStringLiteral("Dep_Date"), l.date},
                            {QStringLiteral("Hobbs"), l.hobbs}};
            // An invalid QDateTime leaves Out_TS out of the row, so it is stored null.
            if (l.out.isValid())
                row.insert(QStringLiteral("Out_TS"), l.out);
            test::insertRow(db(), QStringLiteral("FltLeg"), row);
        }
    }

    // The legs a filter lets through, as "log/leg" in index order.
    QStringList matching(const QString& filter)
    {
        Table legs(&db(), QStringLiteral("FltLeg.ADT"));
        // BYLOGLEG orders by Log_No then Leg, so the legs come out as 100/1, 100/2, 200/1,
        // O'Hare/1.
        legs.setIndexName(QStringLiteral("BYLOGLEG"));
        legs.setFilter(filter);
        legs.setFiltered(true);
        legs.open();
        QStringList seen;
        for (legs.first(); !legs.eof(); legs.next())
            seen << legs.field(QStringLiteral("log_no"))->asString() + QLatin1Char('/')
                    + legs.field(QStringLiteral("LEG"))->asString();
        return seen;
    }
};

TEST_P(Filters, ExpressionLanguageSelectsTheRightRecords)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const QString a = QStringLiteral("100/1"), b = QStringLiteral("100/2"), c = QStringLiteral("200/1"),
                  o = QStringLiteral("O'Hare/1");
    // Trailing blanks in a compared string are ignored. From = 'KDEN' matches case exactly, while
    // UPPER also finds "kden". '' inside quotes stands for one quote, and # means not equal. Dates
    // are read month first, so '03/02/2026' finds the legs of 2 March. A null field matches both =
    // Null and = ''.
    const Case cases[] = {
        {"Log_No = '100'", {a, b}},
        {"log_no = \"100\"", {a, b}},
        {"LOG_NO = '100   '", {a, b}},
        {"Leg > 1", {b}},
        {"Leg >= 1 AND Leg <= 1", {a, c, o}},
        {"Leg=2 or From='KORD'", {b, o}},
        {"NOT (Log_No = '100')", {c, o}},
        {".NOT. Leg = 1 .AND. Hobbs < 1", {b}},
        {"Hobbs = 0", {c}},
        {"Hobbs <> 0 and Hobbs < 1.5", {b}},
        {"Leg = -1 + 3", {b}},
        {"UPPER(From) = 'KDEN'", {a, c}},
        {"From = 'KDEN'", {a}},
        {"Log_No = 'O''Hare'", {o}},
        {"Dep_Date = '03/02/2026'", {b, o}},
        {"Dep_Date < CTOD(\"03/02/2026\")", {a}},
        {"Dep_Date >= CTOD('04/01/2026')", {c}},
        {"Out_TS = Null", {c}},
        {"Out_TS <> NULL", {a, b, o}},
        {"Out_TS > CTOTS('03/02/2026 04:30:00')", {o}},
        {"Out_TS >= CTOTS('03/02/2026 4:30 AM')", {b, o}},
        {"Out_TS < CTOD('03/02/2026')", {a}},
        {"Remarks = ''", {a, b, c, o}},
        {"To <> ''", {}},
        {"VAL(Log_No) > 150", {c}},
        {"DTOS(Dep_Date) = '20260415'", {c}},
        {"TRUE", {a, b, c, o}},
        {"(Leg = 1) and (FALSE or Log_No # '100')", {c, o}},
    };
    for (const Case& tc : cases)
        EXPECT_EQ(matching(QString::fromLatin1(tc.filter)), tc.expected) << tc.filter;
}

TEST_P(Filters, SessionDateFormatReadsDates)
{
    // The session date format is shared state, so it goes back to the default as soon as this
    // filter has been read.
    Session::setDateFormat(QStringLiteral("DD/MM/CCYY"));
    const QStringList seen = matching(QStringLiteral("Dep_Date = CTOD('15/04/2026')"));
    Session::setDateFormat(Session::defaultDateFormat());
    EXPECT_EQ(seen, QStringList{QStringLiteral("200/1")});
}

TEST_P(Filters, BadExpressionsAreRefusedWithTheReason)
{
    // Each expression fails in a different way: an unclosed string, an unknown field, a missing
    // operand, an unclosed parenthesis, a field with no comparison, an impossible date, an
    // ordering against NULL, an unknown function, and text left over after the expression.
    const char* bad[] = {
        "Log_No = 'unterminated",
        "Nosuch = 1",
        "Leg = ",
        "Leg = 1 AND",
        "(Leg = 1",
        "Log_No",
        "Dep_Date = '31/31/2026'",
        "Leg > NULL",
        "FOO(Leg) = 1",
        "Leg = 1; DROP TABLE FLTLEG",
    };
    for (const char* text : bad) {
        try {
            matching(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), ErrorCode::BadExpression) << text << ": " << e.what();
        }
    }
    EXPECT_EQ(matching(QStringLiteral("Leg >= 1")).size(), 4) << "the table survived every attempt";

    // Nesting a person writes is read; nesting only a machine writes is refused, not followed
    // until the stack runs out.
    EXPECT_EQ(matching(QString(20, QLatin1Char('(')) + QStringLiteral("Leg >= 1") + QString(20, QLatin1Char(')'))).size(), 4);
    for (const QString& deep : {QString(5000, QLatin1Char('(')) + QStringLiteral("Leg = 1") + QString(5000, QLatin1Char(')')),
                                QStringLiteral("NOT ").repeated(5000) + QStringLiteral("Leg = 1"),
                                QStringLiteral("Leg = ") + QStringLiteral("- ").repeated(5000) + QStringLiteral("1")}) {
        try {
            matching(deep);
            ADD_FAILURE() << "accepted nesting " << deep.left(12).toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), ErrorCode::BadExpression);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Expression nested too deeply")))
                << deep.left(12).toStdString();
        }
    }

    // On an open table a refused filter leaves the view as it was.
    Table legs(&db(), QStringLiteral("FLTLEG"));
    legs.setFilter(QStringLiteral("Leg = 1"));
    legs.setFiltered(true);
    legs.open();
    // Refusing the new filter keeps the old one, which still lets through the three Leg 1 legs.
    EXPECT_THROW(legs.setFilter(QStringLiteral("Leg = ")), DbError);
    EXPECT_EQ(legs.filter(), QStringLiteral("Leg = 1"));
    EXPECT_EQ(legs.recordCount(), 3);
}

TEST_P(Filters, QuotedValuesCannotChangeTheQuery)
{
    // Values a user typed, passed through the quoting helper into filter text.
    const QString hostile[] = {
        QStringLiteral("x' OR 'a'='a"),
        QStringLiteral("x\" OR \"a\"=\"a"),
        QStringLiteral("100' OR Leg > 0 OR Log_No = '"),
        QStringLiteral("'); DELETE FROM FLTLEG; --"),
    };
    // filterEquals makes the whole value one literal, so none of these match a Log_No, while
    // O'Hare is matched exactly.
    for (const QString& value : hostile)
        EXPECT_TRUE(matching(filterEquals(QStringLiteral("Log_No"), value)).isEmpty()) << value.toStdString();
    EXPECT_EQ(matching(filterEquals(QStringLiteral("Log_No"), QStringLiteral("O'Hare"))), QStringList{QStringLiteral("O'Hare/1")});
    EXPECT_EQ(matching(QStringLiteral("Leg >= 1")).size(), 4);
}

TEST_P(Filters, AnEmptyFieldIsNeitherFalseNorMidnight)
{
    schema::createTable(db(), QStringLiteral("PILOTS"),
                        parseFieldList(QStringLiteral("Pilot_No,CHARACTER,15,0;Inactive,LOGICAL,1,0;Duty,TIME,4,0;")));
    // Pilot 1 is true with 08:00, pilot 2 is false with midnight, and pilot 3 has both fields
    // null.
    const QVariant values[][2] = {{true, QTime(8, 0)}, {false, QTime(0, 0)}, {QVariant(), QVariant()}};
    int n = 0;
    for (const auto& v : values)
        test::insertRow(db(), QStringLiteral("PILOTS"), {{QStringLiteral("Pilot_No"), QString::number(++n)},
                                                         {QStringLiteral("Inactive"), v[0]}, {QStringLiteral("Duty"), v[1]}});
    auto count = [this](const char* filter) {
        Table pilots(&db(), QStringLiteral("PILOTS"));
        pilots.setFilter(QString::fromLatin1(filter));
        pilots.setFiltered(true);
        pilots.open();
        return pilots.recordCount();
    };
    // False matches only pilot 2. The null pilot 3 is counted only through the separate Null test.
    EXPECT_EQ(count("Inactive = False"), 1);
    EXPECT_EQ(count("(Inactive=False) or (Inactive=Null)"), 2);
    EXPECT_EQ(count("Inactive = .T."), 1);
    // '00:00' matches pilot 2's stored midnight, not the empty field.
    EXPECT_EQ(count("Duty = '00:00'"), 1);
    EXPECT_EQ(count("Duty = Null"), 1);

    Table pilots(&db(), QStringLiteral("PILOTS"));
    pilots.open();
    // locate with false finds pilot 2 and passes over the null record.
    EXPECT_TRUE(pilots.locate(QStringLiteral("Inactive"), false));
    EXPECT_EQ(pilots.field(QStringLiteral("Pilot_No"))->asString(), QStringLiteral("2"));
}

WG_BOTH_BACKENDS(Filters);

} // namespace
