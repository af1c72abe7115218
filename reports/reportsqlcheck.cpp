/*
 * Vets a report query on its lexer tokens and returns engine SQL. require lexes the text, drops
 * trailing semicolons, and demands one statement that starts with SELECT or WITH. It then runs a
 * Checker over the tokens. The Checker walks parentheses as a stack of Level states and tracks
 * FROM and JOIN lists, WITH names and function calls. It throws db::RuleError with a sentence at
 * the first forbidden word, table, call or parameter. The readable tables come from the dictionary
 * CSV built into the resources, read once, with REGS always left out.
 */
#include "reportsqlcheck.h"

#include "platform/db/dberror.h"
#include "platform/db/querytext.h"
#include "platform/db/sqllexer.h"

#include <QFile>
#include <QList>

namespace wg {

namespace {

using db::SqlToken;
using Kind = SqlToken::Kind;

// The name is compared upper-cased, since the stored tables and the names checked against them are
// upper-cased too.
const QString kUsersTable = QStringLiteral("REGS");

QSet<QString> wordSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

// What the query builder, the shipped templates and ordinary reports call: aggregates,
// text, dates and numbers, on either engine. Nothing that reads files, settings, other
// sessions or the catalogues, sleeps, locks or runs SQL made of strings.
const QSet<QString>& allowedFunctions()
{
    static const QSet<QString> names = wordSet(
        {"COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT", "STRING_AGG", "UPPER", "LOWER", "TRIM", "LTRIM",
         "RTRIM", "LENGTH", "CHAR_LENGTH", "SUBSTR", "SUBSTRING", "REPLACE", "INSTR", "POSITION", "STRPOS", "CONCAT",
         "LPAD", "RPAD", "COALESCE", "NULLIF", "IFNULL", "ROUND", "ABS", "CEIL", "CEILING", "FLOOR", "TRUNC", "MOD",
         "POWER", "SQRT", "SIGN", "GREATEST", "LEAST", "DATE", "TIME", "DATETIME", "STRFTIME", "JULIANDAY", "DATE_PART",
         "DATE_TRUNC", "TO_CHAR", "AGE", "ROW_NUMBER", "RANK", "DENSE_RANK"});
    return names;
}

// Words that only a statement that writes, locks, or changes the session says.
const QSet<QString>& writingWords()
{
    // These words are refused only when bare; a quoted name, or one after a dot such as L.Set, is
    // treated as a column.
    static const QSet<QString> words = wordSet(
        {"INSERT", "UPDATE", "DELETE", "MERGE", "UPSERT", "INTO", "COPY", "CREATE", "DROP", "ALTER", "GRANT", "REVOKE",
         "TRUNCATE", "COMMIT", "ROLLBACK", "BEGIN", "SAVEPOINT", "RELEASE", "SET", "RESET", "LOCK", "LISTEN",
         "NOTIFY", "UNLISTEN", "VACUUM", "ANALYZE", "ATTACH", "DETACH", "PRAGMA", "DO", "CALL", "EXECUTE", "PREPARE",
         "DEALLOCATE", "DECLARE", "FETCH", "DISCARD", "SHARE", "NOWAIT", "RETURNING"});
    return words;
}

// Clauses after which a FROM list has ended.
bool endsFromList(const QString& upper)
{
    // SELECT ends the list too, so a subquery's select list is not read as tables.
    static const QSet<QString> words =
        wordSet({"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "OFFSET", "UNION", "EXCEPT", "INTERSECT", "SELECT", "WINDOW"});
    return words.contains(upper);
}

bool plainAscii(const QString& text)
{
    // Any code point at or above 0x80 fails, so look-alike letters cannot pass for a table or
    // function name.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

[[noreturn]] void refuse(const QString& message) { throw db::RuleError(message); }

// Maps each lexer failure to the sentence the user sees; require then throws it through refuse.
QString lexRefusal(const db::SqlLexError& e)
{
    switch (e.reason()) {
    case db::SqlLexError::Reason::UnclosedString:
        return ReportSqlCheck::tr("The query has a text in quotes that is not closed.");
    case db::SqlLexError::Reason::UnclosedName:
        return ReportSqlCheck::tr("The query has a quoted name that is not closed.");
    case db::SqlLexError::Reason::UnclosedComment:
        return ReportSqlCheck::tr("The query has a comment that is not closed.");
    case db::SqlLexError::Reason::NestedComment:
        return ReportSqlCheck::tr("A comment in a report query cannot hold another comment.");
    case db::SqlLexError::Reason::UnicodeEscape:
        return ReportSqlCheck::tr("A report query cannot use Unicode escapes (U&): type the letters themselves.");
    case db::SqlLexError::Reason::ControlCharacter:
        return ReportSqlCheck::tr("The query holds a control character.");
    }
    return {};
}

// One level of parentheses and what is expected next in it.
struct Level {
    bool arguments = false;      // a function's arguments: FROM there is no FROM list
    bool inFrom = false;         // within a FROM list
    bool expectTable = false;    // the next name is a table
    bool inWith = false;         // within the list of a WITH
    bool expectCteName = false;  // the next name is a common table expression's
    bool cteColumns = false;     // the next "(" holds a common table expression's column names
};

// Walks the tokens once with a stack of Level entries: "(" pushes one, ")" pops one, and each name
// is judged by the top level's state. It also counts the ? marks for require to compare.
class Checker {
public:
    Checker(const QList<SqlToken>& tokens, const QSet<QString>& tables)
        : m_t(tokens)
        , m_tables(tables)
    {
    }

    void run()
    {
        // The outer level stands for the statement itself and is never popped, so a stray ")" is
        // refused.
        QList<Level> levels{Level{}};
        // CTE names, upper-cased, count as readable tables for the rest of the query.
        QSet<QString> ctes;
        for (qsizetype i = 0; i < m_t.size(); ++i) {
            const SqlToken& t = m_t[i];
            Level& level = levels.last();
            // call means the name is directly followed by "(", and qualified means it follows a
            // dot.
            const bool call = i + 1 < m_t.size() && m_t[i + 1].is(Kind::Punct, "(");
            const bool qualified = i > 0 && m_t[i - 1].is(Kind::Punct, ".");
            if ((t.kind == Kind::Word || t.kind == Kind::QuotedName) && !plainAscii(t.name()))
                refuse(ReportSqlCheck::tr("Names in a report query are written in plain letters, digits and _: \"%1\" is not.").arg(t.name()));
            if (t.kind == Kind::Punct) {
                if (t.text == QLatin1String("(")) {
                    Level inner;
                    // A "(" after a name that is not an engine keyword opens function arguments,
                    // such as COUNT(. After a keyword, or for a CTE's column list, it does not.
                    inner.arguments = i > 0 && (m_t[i - 1].kind == Kind::Word || m_t[i - 1].kind == Kind::QuotedName)
                                      && !db::IsEngineKeyword(m_t[i - 1].text) && !level.cteColumns;
                    // Once a "(" opens, this level stops waiting for a table, so FROM (SELECT ...)
                    // reads its table inside.
                    level.expectTable = false;
                    level.cteColumns = false;
                    levels.append(inner);
                } else if (t.text == QLatin1String(")")) {
                    if (levels.size() == 1)
                        refuse(ReportSqlCheck::tr("The query closes a parenthesis it never opened."));
                    levels.removeLast();
                } else if (t.text == QLatin1String(",")) {
                    if (level.inFrom && !level.arguments)
                        level.expectTable = true;
                    if (level.inWith)
                        level.expectCteName = true;
                }
                continue;
            }
            if (t.kind == Kind::Parameter) {
                // Only bare ? marks are counted; any other parameter token is refused next.
                m_marks += t.text == QLatin1String("?") ? 1 : 0;
                if (t.text != QLatin1String("?"))
                    refuse(ReportSqlCheck::tr("A report query takes its values as they are: \"%1\" cannot stand for one.").arg(t.text));
                continue;
            }
            if (t.kind != Kind::Word && t.kind != Kind::QuotedName)
                continue;
            const QString upper = t.name().toUpper();
            const bool word = t.kind == Kind::Word;
            if (word && !qualified && writingWords().contains(upper))
                refuse(ReportSqlCheck::tr("A report reads the data and never changes or locks it: \"%1\" cannot be used.").arg(t.text));
            // RECURSIVE after WITH is skipped. The next name, quoted or not, becomes a CTE, and a
            // "(" straight after it holds the CTE's column names.
            if (level.expectCteName && !(word && upper == QLatin1String("RECURSIVE"))) {
                ctes.insert(upper);
                level.expectCteName = false;
                level.cteColumns = call;
                continue;
            }
            if (level.expectTable) {
                level.expectTable = false;
                // LATERAL in a table's place is refused rather than looked up as a table name.
                if (upper == QLatin1String("LATERAL") && word)
                    refuse(ReportSqlCheck::tr("A report query cannot use LATERAL."));
                requireTable(upper, ctes, i);
                continue;
            }
            // A called name passes only as a bare engine keyword or an allowed function. A quoted
            // or dotted name before "(", such as "count"( or pg_catalog.now(, is refused.
            if (call && !(word && !qualified && (db::IsEngineKeyword(upper) || allowedFunctions().contains(upper))))
                refuse(ReportSqlCheck::tr("A report cannot call %1.").arg(t.name()));
            // A name after a "." is a column's (L.From), never a keyword.
            if (!word || qualified)
                continue;
            if (upper == QLatin1String("WITH")) {
                level.inWith = level.expectCteName = true;
            } else if (upper == QLatin1String("FROM") && !level.arguments && !distinctFrom(i)) {
                level.inFrom = level.expectTable = true;
                // Reaching FROM ends the WITH list, so commas no longer announce CTE names.
                level.inWith = false;
            } else if (upper == QLatin1String("JOIN")) {
                level.expectTable = true;
            } else if (endsFromList(upper)) {
                level.inFrom = false;
                if (upper == QLatin1String("SELECT")) {
                    // A query inside a function's parentheses has a FROM list of its own.
                    level.inWith = level.arguments = false;
                }
            }
        }
    }

    qsizetype marks() const { return m_marks; }

private:
    // IS [NOT] DISTINCT FROM compares; it names no table.
    bool distinctFrom(qsizetype i) const
    {
        // The check needs two tokens before FROM. IS DISTINCT FROM and IS NOT DISTINCT FROM both
        // match on the word before DISTINCT.
        if (i < 2 || !m_t[i - 1].is(Kind::Word, "DISTINCT"))
            return false;
        return m_t[i - 2].is(Kind::Word, "IS") || m_t[i - 2].is(Kind::Word, "NOT");
    }

    void requireTable(const QString& upper, const QSet<QString>& ctes, qsizetype i) const
    {
        // REGS is refused first, so even a CTE named REGS cannot read it.
        if (upper == kUsersTable)
            refuse(ReportSqlCheck::tr("The users' table cannot be read by a report."));
        // A name followed by a dot leads a qualified name, such as public.Pilots, and is refused,
        // so only bare dictionary names are read.
        if (i + 1 < m_t.size() && m_t[i + 1].is(Kind::Punct, "."))
            refuse(ReportSqlCheck::tr("A report reads the tables of the data by their names alone: \"%1.\" cannot lead one.").arg(m_t[i].name()));
        if (!m_tables.contains(upper) && !ctes.contains(upper))
            refuse(ReportSqlCheck::tr("A report can read only the tables of the data dictionary: \"%1\" is not one of them.").arg(m_t[i].name()));
    }

    // These are references, so the Checker must not outlive the token list and table set it was
    // built with.
    const QList<SqlToken>& m_t;
    const QSet<QString>& m_tables;
    qsizetype m_marks = 0;
};

} // namespace

ReportSqlCheck::ReportSqlCheck(const QSet<QString>& readableTables)
{
    // Tables are stored upper-cased so checks ignore letter case, and REGS is dropped in any case.
    for (const QString& table : readableTables)
        if (table.toUpper() != kUsersTable)
            m_tables.insert(table.toUpper());
}

const ReportSqlCheck& ReportSqlCheck::Shipped()
{
    // The dictionary's own source, built into the program: a program folder that is
    // missing or was changed widens nothing.
    static const ReportSqlCheck check = [] {
        QSet<QString> tables;
        // If the resource cannot be opened the set stays empty, and no dictionary table can be
        // read.
        QFile file(QStringLiteral(":/reports/dictionary/TABLE.csv"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            file.readLine(); // the names of the columns
            while (!file.atEnd()) {
                // The table name is the first comma-separated field of each line; blank names are
                // skipped.
                const QString name = QString::fromUtf8(file.readLine()).section(QLatin1Char(','), 0, 0).trimmed();
                if (!name.isEmpty())
                    tables.insert(name);
            }
        }
        return ReportSqlCheck(tables);
    }();
    return check;
}

QString ReportSqlCheck::require(const QString& sql, qsizetype values) const
{
    QList<SqlToken> tokens;
    try {
        tokens = db::lexSql(sql);
    } catch (const db::SqlLexError& e) {
        refuse(lexRefusal(e));
    }
    // Trailing semicolons are dropped, so "SELECT ...;" passes, while a semicolon anywhere else
    // marks a second statement.
    while (!tokens.isEmpty() && tokens.last().is(Kind::Punct, ";"))
        tokens.removeLast();
    // Anything that does not open with SELECT or WITH, including an empty query, is refused.
    const bool reads = !tokens.isEmpty() && (tokens.first().is(Kind::Word, "SELECT") || tokens.first().is(Kind::Word, "WITH"));
    const bool single = std::none_of(tokens.cbegin(), tokens.cend(), [](const SqlToken& t) { return t.is(Kind::Punct, ";"); });
    if (!reads || !single)
        refuse(tr("Only a single SELECT query can be run: a report reads the data and never changes it."));
    Checker checker(tokens, m_tables);
    checker.run();
    // Typed SQL gets its own message, since it has no values to bind.
    if (values == 0 && checker.marks() > 0)
        refuse(tr("Typed SQL holds no ? marks: type the values themselves."));
    if (checker.marks() != values)
        refuse(tr("The query has %1 ? marks for %2 values.").arg(checker.marks()).arg(values));
    // The engine SQL is built from the checked tokens, not from the raw text.
    return db::EngineSql(tokens);
}

} // namespace wg
