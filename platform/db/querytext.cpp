#include "querytext.h"

#include "dialect.h"

#include <QSet>

namespace wg::db {

namespace {

const QSet<QString>& keywords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"SELECT", "DISTINCT", "FROM",   "WHERE",  "AND",   "OR",    "NOT",     "IN",     "IS",     "NULL",
              "AS",     "ON",       "JOIN",   "LEFT",   "RIGHT", "INNER", "OUTER",   "CROSS",  "FULL",   "ORDER",
              "BY",     "GROUP",    "HAVING", "ASC",    "DESC",  "BETWEEN", "LIKE",  "CASE",   "WHEN",   "THEN",
              "ELSE",   "END",      "TRUE",   "FALSE",  "UNION", "ALL",   "EXISTS",  "LIMIT",  "OFFSET", "CAST",
              "NULLS",  "FIRST",    "LAST",   "ESCAPE", "INTEGER", "REAL", "TEXT", "VARCHAR", "NUMERIC", "DATE",
              "TIMESTAMP", "DOUBLE", "PRECISION", "BOOLEAN", "ANY", "SOME"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

bool startsName(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool continuesName(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

QString EngineSql(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    qsizetype i = 0;
    QChar previous; // the last character that is not white space
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Copied whole; a doubled quote stays inside.
            qsizetype end = i + 1;
            while (end < text.size()) {
                if (text[end] == c) {
                    if (end + 1 < text.size() && text[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            out += text.mid(i, end + 1 - i);
            i = end + 1;
            previous = c;
            continue;
        }
        if (c.isDigit()) {
            qsizetype end = i;
            while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == QLatin1Char('.')))
                ++end;
            out += text.mid(i, end - i);
            i = end;
            previous = QLatin1Char('0');
            continue;
        }
        if (!startsName(c)) {
            out += c;
            if (!c.isSpace())
                previous = c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && continuesName(text[end]))
            ++end;
        const QString word = text.mid(i, end - i);
        qsizetype next = end;
        while (next < text.size() && text[next].isSpace())
            ++next;
        const bool qualified = previous == QLatin1Char('.');
        const bool function = next < text.size() && text[next] == QLatin1Char('(');
        if (!qualified && (function || keywords().contains(word.toUpper())))
            out += word;
        else
            out += Dialect::quoteIdent(word.toUpper());
        i = end;
        previous = QLatin1Char('a');
    }
    return out;
}

} // namespace wg::db
