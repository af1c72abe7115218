/*
 * Splits an SQL text into tokens that keep their exact source text, start position and whether
 * space came before, so that statements can be inspected or rebuilt. lexSql builds a Lexer over
 * the text, and run() walks it character by character. It skips white space and both comment
 * forms, and hands every other start to next(), which classifies one token and advances m_i past
 * it. Control characters, unclosed runs and forms the two engines would read differently (nested
 * comments, U& escapes) raise SqlLexError at the offending position instead of yielding tokens.
 * SqlToken's helpers then match a token against a keyword or punctuation, and unquote quoted
 * names.
 */
#include "sqllexer.h"

namespace wg::db {

namespace {

// Any character at or above 0x80 counts as a word character, so non-ASCII text outside quotes is
// read as part of a word rather than as punctuation.
bool startsWord(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80; }
// Digits and $ may continue a word but never start one; a leading $ is handled in next() as a
// parameter or a dollar-quoted string.
bool continuesWord(QChar c) { return startsWord(c) || c.isDigit() || c == QLatin1Char('$'); }
// next() tests parameters before it tests this set, and it ends an operator run before ?, so a
// parameter after an operator stays its own token.
bool isOperatorChar(QChar c) { return QStringLiteral("+-*/<>=~!@#%^&|`?:").contains(c); }

// Gives the runtime_error message for a reason; the text after the switch covers a value outside
// the enum.
const char* reasonText(SqlLexError::Reason reason)
{
    switch (reason) {
    case SqlLexError::Reason::UnclosedString: return "a text is not closed";
    case SqlLexError::Reason::UnclosedName: return "a quoted name is not closed";
    case SqlLexError::Reason::UnclosedComment: return "a comment is not closed";
    case SqlLexError::Reason::NestedComment: return "a comment holds another comment";
    case SqlLexError::Reason::UnicodeEscape: return "a Unicode escape (U&)";
    case SqlLexError::Reason::ControlCharacter: return "a control character";
    }
    return "unreadable";
}

class Lexer {
public:
    // m_text is a reference, so the lexer must not outlive the string it was given; lexSql uses it
    // within one expression.
    explicit Lexer(const QString& text)
        : m_text(text)
        , m_n(text.size())
    {
    }

    QList<SqlToken> run()
    {
        QList<SqlToken> tokens;
        // Set by white space or a comment and stored as the next token's spaceBefore; it starts
        // false, so the first token has no space before it unless the text begins with some.
        bool space = false;
        while (m_i < m_n) {
            const QChar c = m_text[m_i];
            if (c.isSpace()) {
                ++m_i;
                space = true;
                continue;
            }
            // Checked after isSpace, so tab, newline and carriage return pass as white space;
            // other characters below 0x20, and DEL, are refused at their position.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                throw SqlLexError(SqlLexError::Reason::ControlCharacter, m_i);
            // A line comment runs up to the newline, which the white-space branch then takes; a
            // comment on the last line simply ends the text.
            if (c == QLatin1Char('-') && at(m_i + 1) == QLatin1Char('-')) {
                while (m_i < m_n && m_text[m_i] != QLatin1Char('\n'))
                    ++m_i;
                space = true;
                continue;
            }
            if (c == QLatin1Char('/') && at(m_i + 1) == QLatin1Char('*')) {
                skipComment();
                space = true;
                continue;
            }
            const qsizetype start = m_i;
            const SqlToken::Kind kind = next();
            // The token text is the slice next() advanced over; for "x = 1" the first token is
            // Word "x" at 0 with spaceBefore false.
            tokens.append({kind, m_text.mid(start, m_i - start), start, space});
            space = false;
        }
        return tokens;
    }

private:
    // Past the end this gives a null QChar, which equals none of the characters compared against,
    // so lookahead needs no separate bounds check.
    QChar at(qsizetype i) const { return i < m_n ? m_text[i] : QChar(); }

    // PostgreSQL nests comments and SQLite does not: a comment inside one would be read
    // differently by the two, so it is refused.
    void skipComment()
    {
        // Kept so an unclosed comment is reported where it opened.
        const qsizetype start = m_i;
        m_i += 2;
        while (m_i < m_n) {
            if (m_text[m_i] == QLatin1Char('*') && at(m_i + 1) == QLatin1Char('/')) {
                m_i += 2;
                return;
            }
            if (m_text[m_i] == QLatin1Char('/') && at(m_i + 1) == QLatin1Char('*'))
                throw SqlLexError(SqlLexError::Reason::NestedComment, m_i);
            ++m_i;
        }
        throw SqlLexError(SqlLexError::Reason::UnclosedComment, start);
    }

    // A quoted run closed by `close`, a doubled close standing for one inside; with
    // backslashes, a backslash takes the next character whatever it is (E'...').
    void skipQuoted(QChar close, bool backslashes, SqlLexError::Reason unclosed)
    {
        const qsizetype start = m_i;
        ++m_i;
        while (m_i < m_n) {
            const QChar c = m_text[m_i];
            // A backslash as the last character moves m_i past m_n; the loop ends and the run is
            // reported unclosed.
            if (backslashes && c == QLatin1Char('\\')) {
                m_i += 2;
                continue;
            }
            if (c == close) {
                // For quotes, 'it''s' continues past the doubled quote; brackets have no doubled
                // form, so "[a]]" ends at the first ].
                if (at(m_i + 1) == close && close != QLatin1Char(']')) {
                    m_i += 2;
                    continue;
                }
                ++m_i;
                return;
            }
            ++m_i;
        }
        throw SqlLexError(unclosed, start);
    }

    SqlToken::Kind next()
    {
        const QChar c = m_text[m_i];
        const QChar c1 = at(m_i + 1);
        if (c == QLatin1Char('\'')) {
            skipQuoted(c, false, SqlLexError::Reason::UnclosedString);
            return SqlToken::Kind::String;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            skipQuoted(c, false, SqlLexError::Reason::UnclosedName);
            return SqlToken::Kind::QuotedName;
        }
        if (c == QLatin1Char('[')) {
            skipQuoted(QLatin1Char(']'), false, SqlLexError::Reason::UnclosedName);
            return SqlToken::Kind::QuotedName;
        }
        if ((c == QLatin1Char('U') || c == QLatin1Char('u')) && c1 == QLatin1Char('&')
            && (at(m_i + 2) == QLatin1Char('\'') || at(m_i + 2) == QLatin1Char('"')))
            throw SqlLexError(SqlLexError::Reason::UnicodeEscape, m_i);
        // The prefix letter must touch the quote. m_i steps past it so skipQuoted starts on the
        // quote, and only E/e turn on backslash escapes; E'a\'b' is one String token.
        if (c1 == QLatin1Char('\'') && QStringLiteral("EeNnXxBb").contains(c)) {
            ++m_i;
            skipQuoted(c1, c == QLatin1Char('E') || c == QLatin1Char('e'), SqlLexError::Reason::UnclosedString);
            return SqlToken::Kind::String;
        }
        if (c == QLatin1Char('$')) {
            // $ followed by digits is a numbered parameter such as $12.
            if (c1.isDigit()) {
                for (++m_i; m_i < m_n && m_text[m_i].isDigit(); ++m_i) {
                }
                return SqlToken::Kind::Parameter;
            }
            // $$...$$ or $tag$...$tag$
            qsizetype j = m_i + 1;
            while (j < m_n && (m_text[j].isLetterOrNumber() || m_text[j] == QLatin1Char('_')))
                ++j;
            // The tag must end in $ right after letters, digits or _. The body runs to the next
            // copy of the same tag, so "$f$ a $$ b $f$" is a single String. A $ that opens no tag
            // falls through to the one-character Punct at the end.
            if (j < m_n && m_text[j] == QLatin1Char('$')) {
                const QString tag = m_text.mid(m_i, j + 1 - m_i);
                const qsizetype close = m_text.indexOf(tag, j + 1);
                if (close < 0)
                    throw SqlLexError(SqlLexError::Reason::UnclosedString, m_i);
                m_i = close + tag.size();
                return SqlToken::Kind::String;
            }
        }
        if (startsWord(c)) {
            while (m_i < m_n && continuesWord(m_text[m_i]))
                ++m_i;
            return SqlToken::Kind::Word;
        }
        // The run takes letters, digits and dots, and a sign only right after e or E. So "1.5e-3"
        // is one Number, "1-2" is Number, Punct, Number, and "12abc" is one Number.
        if (c.isDigit() || (c == QLatin1Char('.') && c1.isDigit())) {
            while (m_i < m_n && (m_text[m_i].isLetterOrNumber() || m_text[m_i] == QLatin1Char('.')
                                 || ((m_text[m_i] == QLatin1Char('+') || m_text[m_i] == QLatin1Char('-'))
                                     && (m_text[m_i - 1] == QLatin1Char('e') || m_text[m_i - 1] == QLatin1Char('E')))))
                ++m_i;
            return SqlToken::Kind::Number;
        }
        if (c == QLatin1Char('?')) {
            for (++m_i; m_i < m_n && m_text[m_i].isDigit(); ++m_i) {
            }
            return SqlToken::Kind::Parameter;
        }
        // : or @ is a parameter only when a word start follows; otherwise it joins an operator
        // run, as in the "::" of a cast.
        if ((c == QLatin1Char(':') || c == QLatin1Char('@')) && startsWord(c1)) {
            for (++m_i; m_i < m_n && continuesWord(m_text[m_i]); ++m_i) {
            }
            return SqlToken::Kind::Parameter;
        }
        // Single characters that are never merged with their neighbours.
        if (QStringLiteral("(),;.").contains(c)) {
            ++m_i;
            return SqlToken::Kind::Punct;
        }
        if (isOperatorChar(c)) {
            // An operator ends where a comment or a parameter would start.
            ++m_i;
            // "=?" gives Punct "=" and Parameter "?", and "+--x" gives Punct "+" followed by a
            // comment.
            while (m_i < m_n && isOperatorChar(m_text[m_i]) && m_text[m_i] != QLatin1Char('?')
                   && !(m_text[m_i] == QLatin1Char('-') && at(m_i + 1) == QLatin1Char('-'))
                   && !(m_text[m_i] == QLatin1Char('/') && at(m_i + 1) == QLatin1Char('*')))
                ++m_i;
            return SqlToken::Kind::Punct;
        }
        // Any other character, such as a lone $ or a backslash, becomes a one-character Punct.
        ++m_i;
        return SqlToken::Kind::Punct;
    }

    const QString& m_text;
    const qsizetype m_n;
    qsizetype m_i = 0;
};

} // namespace

SqlLexError::SqlLexError(Reason reason, qsizetype position)
    : std::runtime_error(reasonText(reason))
    , m_reason(reason)
    , m_position(position)
{
}

// A token of another kind never matches; a QuotedName "SELECT" is not the word SELECT. Words
// compare in any letter case, other kinds exactly.
bool SqlToken::is(Kind k, const char* punctOrUpperWord) const
{
    if (kind != k)
        return false;
    return k == Kind::Word ? text.compare(QLatin1String(punctOrUpperWord), Qt::CaseInsensitive) == 0
                           : text == QLatin1String(punctOrUpperWord);
}

// Drops the first and last characters and undoubles the closing quote, so "a""b" gives a"b; a
// bracketed name is returned as written inside.
QString SqlToken::name() const
{
    if (kind != Kind::QuotedName)
        return text;
    const QChar close = text.front() == QLatin1Char('[') ? QLatin1Char(']') : text.front();
    QString inside = text.mid(1, text.size() - 2);
    if (close != QLatin1Char(']'))
        inside.replace(QString(2, close), QString(close));
    return inside;
}

// Throws at the first problem found; no partial token list is returned.
QList<SqlToken> lexSql(const QString& text) { return Lexer(text).run(); }

} // namespace wg::db
