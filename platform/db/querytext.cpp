/*
 * Rewrites query text so that its table and field names become quoted upper-case identifiers,
 * while SQL words and function names stay as written. The text is split by the shared lexer and
 * rebuilt token by token, with a space wherever the lexer marked one. A static word set decides
 * which words stay bare.
 */
#include "querytext.h"

#include "dberror.h"
#include "dialect.h"

#include <QSet>

namespace wg::db {

namespace {

const QSet<QString>& keywords()
{
    // The set is built once, on first use. The words are upper case, so callers compare them with
    // the upper-cased word.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"SELECT", "DISTINCT", "FROM",   "WHERE",  "AND",   "OR",    "NOT",     "IN",     "IS",     "NULL",
              "AS",     "ON",       "JOIN",   "LEFT",   "RIGHT", "INNER", "OUTER",   "CROSS",  "FULL",   "ORDER",
              "BY",     "GROUP",    "HAVING", "ASC",    "DESC",  "BETWEEN", "LIKE",  "CASE",   "WHEN",   "THEN",
              "ELSE",   "END",      "TRUE",   "FALSE",  "UNION", "ALL",   "EXISTS",  "LIMIT",  "OFFSET", "CAST",
              "NULLS",  "FIRST",    "LAST",   "ESCAPE", "INTEGER", "REAL", "TEXT", "VARCHAR", "NUMERIC", "DATE",
              "TIMESTAMP", "DOUBLE", "PRECISION", "BOOLEAN", "ANY", "SOME", "WITH", "RECURSIVE", "CURRENT_DATE",
              "CURRENT_TIME", "CURRENT_TIMESTAMP", "EXCEPT", "INTERSECT", "INTERVAL", "OVER", "PARTITION", "FOR",
              "USING"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

} // namespace

bool IsEngineKeyword(const QString& word) { return keywords().contains(word.toUpper()); }

namespace {

// A common table expression named with its columns, "name(a, b) AS (", is no call.
bool namesColumns(const QList<SqlToken>& tokens, qsizetype word)
{
    // Scans from the word's own parenthesis to the one that closes it, then looks at the two
    // tokens after it. "t(a, b) AS (" names a CTE's columns, while "max(x) AS m" does not, because
    // a word follows AS.
    int depth = 0;
    for (qsizetype i = word + 1; i < tokens.size(); ++i) {
        if (tokens[i].is(SqlToken::Kind::Punct, "("))
            ++depth;
        else if (tokens[i].is(SqlToken::Kind::Punct, ")") && --depth == 0)
            return i + 2 < tokens.size() && tokens[i + 1].is(SqlToken::Kind::Word, "AS") && tokens[i + 2].is(SqlToken::Kind::Punct, "(");
    }
    return false;
}

} // namespace

QString EngineSql(const QList<SqlToken>& tokens)
{
    QString out;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        // Spacing comes only from this flag, so the output's spacing can differ from the input's.
        if (t.spaceBefore && i > 0)
            out += QLatin1Char(' ');
        if (t.kind != SqlToken::Kind::Word) {
            out += t.text;
            continue;
        }
        const bool qualified = i > 0 && tokens[i - 1].is(SqlToken::Kind::Punct, ".");
        // A word before "(" is a function and stays bare unless it names CTE columns. A word after
        // "." is always quoted, even when it is also a keyword, so L.From becomes a quoted column.
        const bool function = i + 1 < tokens.size() && tokens[i + 1].is(SqlToken::Kind::Punct, "(") && !namesColumns(tokens, i);
        if (!qualified && (function || IsEngineKeyword(t.text)))
            out += t.text;
        else
            out += Dialect::quoteIdent(t.text.toUpper());
    }
    return out;
}

QString EngineSql(const QString& text)
{
    try {
        return EngineSql(lexSql(text));
    } catch (const SqlLexError& e) {
        // A lexer failure becomes BadExpression, carrying the lexer's message, its position and
        // the full text.
        throw DbError(ErrorCode::BadExpression, QStringLiteral("%1 at %2 of: %3").arg(QString::fromUtf8(e.what())).arg(e.position()).arg(text));
    }
}

} // namespace wg::db
