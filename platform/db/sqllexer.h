#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

namespace wg::db {

// One token of an SQL text as both engines read it. Comments are dropped; what a
// token holds is its source text, so that texts can be rebuilt from tokens.
struct SqlToken {
    enum class Kind {
        Word,       // a name or keyword: letters, digits, _ and $ (not first)
        QuotedName, // "name", [name] or `name`: name() is the name inside
        String,     // 'text', E'text', N'text', X'..', B'..' or $tag$text$tag$
        Number,
        Parameter,  // ?, ?1, $1, :name or @name
        Punct,      // ( ) , ; . or a run of operator characters
    };
    Kind kind;
    QString text;       // as in the source
    qsizetype position; // of its first character in the source
    bool spaceBefore;   // white space or a comment stands before it

    bool is(Kind k, const char* punctOrUpperWord) const;
    // The name a Word or QuotedName stands for (a Word as typed, a quoted one unquoted).
    QString name() const;
};

// Why a text cannot be split into tokens. Both engines must read a text the same way,
// so forms on which they differ (a comment inside a comment, Unicode escapes) are refused.
class SqlLexError : public std::runtime_error {
public:
    enum class Reason { UnclosedString, UnclosedName, UnclosedComment, NestedComment, UnicodeEscape, ControlCharacter };
    SqlLexError(Reason reason, qsizetype position);
    Reason reason() const { return m_reason; }
    qsizetype position() const { return m_position; }

private:
    Reason m_reason;
    qsizetype m_position;
};

// Splits a text into tokens; throws SqlLexError.
QList<SqlToken> lexSql(const QString& text);

} // namespace wg::db
