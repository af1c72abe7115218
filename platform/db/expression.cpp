/*
 * Translates filter and key expressions written in an xBase-style language (.AND./.OR./.NOT., ==
 * and #, CTOD, DTOS, ALLTRIM and similar) into SQL for one Dialect. tokenize splits the text into
 * tokens. Parser then descends by precedence, OR, AND, NOT, comparison, + and -, unary minus,
 * primary, and builds Nodes whose literals stay unrendered until the other side of a comparison or
 * operator fixes their kind. render then gives each literal its storage form, either inline or as
 * a typed parameter. ExpressionTranslator wraps the parser for conditions and index key segments.
 * Both equality filters on a field and key segments use the same COALESCE over the dialect's null
 * key, so an index on the field can serve the filter.
 */
#include "expression.h"

#include "dberror.h"

#include <QDateTime>
#include <QTimeZone>

namespace wg::db {

namespace {

// Token types. Operators written with dots, such as .AND., .T. and .F., come out as Ident tokens
// holding the bare word.
enum class Tok { End, Ident, Number, String, Op, LParen, RParen, Comma };

struct Token {
    Tok type = Tok::End;
    QString text;
    // Offset of the token's first character in the text. End holds the text length.
    int position = 0;
};

// Every parse error goes through here as a BadExpression DbError that quotes the whole expression.
[[noreturn]] void fail(const QString& text, const QString& reason)
{
    throw DbError(ErrorCode::BadExpression, QStringLiteral("%1 in expression \"%2\"").arg(reason, text));
}

QList<Token> tokenize(const QString& text)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.position = int(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                // Both quote characters make text literals, and a doubled quote inside stands for
                // one: 'it''s' reads as it's.
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                fail(text, QStringLiteral("Unterminated string"));
            t.type = Tok::String;
            t.text = value;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text[i + 1].isDigit())) {
            const qsizetype start = i;
            // Dots are taken freely, so "1.2.3" becomes one Number token, which parsePrimary then
            // rejects as an invalid number. A leading dot before a digit, as in ".5", also starts
            // a number.
            while (i < n && (text[i].isDigit() || text[i] == QLatin1Char('.')))
                ++i;
            t.type = Tok::Number;
            t.text = text.mid(start, i - start);
        } else if (c == QLatin1Char('.')) {
            // .AND. .OR. .NOT. .T. .F.
            const qsizetype close = text.indexOf(QLatin1Char('.'), i + 1);
            if (close < 0)
                fail(text, QStringLiteral("Unexpected \".\""));
            const QString word = text.mid(i + 1, close - i - 1).toUpper();
            static const QStringList known{QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                           QStringLiteral("T"), QStringLiteral("F")};
            if (!known.contains(word))
                fail(text, QStringLiteral("Unknown operator .%1.").arg(word));
            t.type = Tok::Ident;
            t.text = word == QLatin1String("T") ? QStringLiteral("TRUE")
                : word == QLatin1String("F")    ? QStringLiteral("FALSE")
                                                : word;
            i = close + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_')))
                ++i;
            t.type = Tok::Ident;
            t.text = text.mid(start, i - start);
        } else if (c == QLatin1Char('(')) {
            t.type = Tok::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.type = Tok::RParen;
            ++i;
        } else if (c == QLatin1Char(',')) {
            t.type = Tok::Comma;
            ++i;
        } else {
            static const QStringList twoChar{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                             QStringLiteral("!="), QStringLiteral("==")};
            // Two-character operators are tried first, so "<=" is never split into "<" and "=".
            const QString two = text.mid(i, 2);
            t.type = Tok::Op;
            if (twoChar.contains(two)) {
                t.text = two;
                i += 2;
            } else if (QStringLiteral("=<>#+-!").contains(c)) {
                t.text = c;
                ++i;
            } else {
                fail(text, QStringLiteral("Unexpected character \"%1\"").arg(c));
            }
        }
        tokens.append(t);
    }
    // The End token closes the list, so peek() never reads past it.
    tokens.append(Token{Tok::End, {}, int(n)});
    return tokens;
}

// A translated sub-expression. Literals stay unrendered until the other side of a
// comparison tells which kind they must take.
struct Node {
    // SQL of a non-literal node. It is empty for literals until render fills it in.
    QString sql;
    QVariantList params;
    ValueKind kind = ValueKind::Null;
    bool isLiteral = false;
    QVariant literal; // QString, double, bool, QDate, QDateTime or null
    bool isColumn = false;
    // COALESCE key expressions that an equality pins to one value, passed up through AND only.
    QStringList fixedKeys = {};
};

bool isWord(const Token& t, const char* word)
{
    // Keywords match in any case, as do field names, and plain words work as operators: "a = 1 and
    // b = 2" parses like .AND..
    return t.type == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QTime parseClock(const QString& text)
{
    // Formats are tried in order and the first valid one wins: "14:05" matches "HH:mm", "2:05 PM"
    // matches "h:mm AP".
    for (const char* format : {"HH:mm:ss", "HH:mm", "HH:mm:ss.zzz", "h:mm:ss AP", "h:mm AP", "h:mm:ssAP", "h:mmAP",
                               "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return {};
}

class Parser {
public:
    Parser(const QString& text, const Dialect& dialect, const QList<FieldDef>& fields, const QString& dateFormat,
           bool inlineLiterals)
        : m_text(text)
        , m_tokens(tokenize(text))
        , m_dialect(dialect)
        , m_fields(fields)
        , m_dateFormat(qtDateFormat(dateFormat))
        , m_inline(inlineLiterals)
    {
    }

    Node parseAll()
    {
        Node node = parseOr();
        // Anything left after a whole expression is refused. This also catches a chained
        // comparison such as "a < b < c", since only one comparison operator is taken.
        if (peek().type != Tok::End)
            fail(m_text, QStringLiteral("Unexpected \"%1\"").arg(tokenText(peek())));
        return node;
    }

    // Renders a node as SQL of the target kind (a literal takes that kind).
    SqlExpr render(const Node& node, ValueKind target) const
    {
        // Non-literal nodes already carry their SQL and pass through unchanged.
        if (!node.isLiteral)
            return SqlExpr{node.sql, node.params, node.kind, node.fixedKeys};
        const QVariant& v = node.literal;
        if (!v.isValid() || v.isNull())
            return SqlExpr{QStringLiteral("NULL"), {}, ValueKind::Null};
        switch (node.kind) {
        case ValueKind::Number:
            // Number and logical literals are always written inline, whatever inlineLiterals says.
            // 17 significant digits let the double be read back exactly.
            return SqlExpr{QString::number(v.toDouble(), 'g', 17), {}, ValueKind::Number};
        case ValueKind::Logical:
            return SqlExpr{m_dialect.logicalLiteral(v.toBool()), {}, ValueKind::Logical};
        default:
            break;
        }
        ValueKind kind = node.kind;
        QString storage;
        if (node.kind == ValueKind::Text) {
            const QString text = v.toString();
            switch (target) {
            case ValueKind::Date: {
                // A text literal beside a date takes the session date format, so with "dd/MM/yyyy"
                // the text '07/03/…' is read day first.
                const QDate d = QDate::fromString(text.trimmed(), m_dateFormat);
                if (!d.isValid())
                    fail(m_text, QStringLiteral("Invalid date '%1'").arg(text));
                storage = d.toString(Dialect::storageDateFormat());
                kind = ValueKind::Date;
                break;
            }
            case ValueKind::Timestamp: {
                const QDateTime dt = parseTimestampText(text);
                storage = Dialect::storageTimestampText(dt);
                kind = ValueKind::Timestamp;
                break;
            }
            case ValueKind::Time: {
                const QTime t = parseClock(text);
                if (!t.isValid())
                    fail(m_text, QStringLiteral("Invalid time '%1'").arg(text));
                storage = t.toString(Dialect::storageTimeFormat());
                kind = ValueKind::Time;
                break;
            }
            default: {
                // Fixed-width text is compared without its trailing blanks.
                storage = text;
                // Only spaces are stripped, to match text fields, which are stored without
                // trailing blanks.
                while (!storage.isEmpty() && storage.back() == QLatin1Char(' '))
                    storage.chop(1);
                break;
            }
            }
        } else if (node.kind == ValueKind::Date) {
            if (target == ValueKind::Timestamp) {
                // A date compared with a stamp becomes that day at midnight.
                storage = Dialect::storageTimestampText(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
                kind = ValueKind::Timestamp;
            } else {
                storage = v.toDate().toString(Dialect::storageDateFormat());
            }
        } else if (node.kind == ValueKind::Timestamp) {
            storage = Dialect::storageTimestampText(v.toDateTime());
        }
        // Inline rendering puts the quoted storage text into the SQL. Otherwise a typed
        // placeholder is used and the storage text becomes its bound parameter.
        if (m_inline) {
            return SqlExpr{m_dialect.typedLiteral(Dialect::quoteLiteral(storage), kind), {}, kind};
        }
        return SqlExpr{m_dialect.typedParam(kind), {storage}, kind};
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    // Returns a copy and moves on; the End token is never taken by the loops, which all check
    // peek() first.
    Token take() { return m_tokens[m_pos++]; }

    static QString tokenText(const Token& t)
    {
        switch (t.type) {
        case Tok::LParen:
            return QStringLiteral("(");
        case Tok::RParen:
            return QStringLiteral(")");
        case Tok::Comma:
            return QStringLiteral(",");
        case Tok::End:
            return QStringLiteral("end");
        default:
            return t.text;
        }
    }

    void expect(Tok type, const char* what)
    {
        if (peek().type != type)
            fail(m_text, QStringLiteral("Expected %1 before \"%2\"").arg(QLatin1String(what), tokenText(peek())));
        ++m_pos;
    }

    QDateTime parseTimestampText(const QString& text) const
    {
        const QString trimmed = text.trimmed();
        const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
        const QString datePart = space < 0 ? trimmed : trimmed.left(space);
        const QDate d = QDate::fromString(datePart, m_dateFormat);
        QTime t(0, 0);
        // With no blank the time stays midnight; a part after the blank must pass parseClock.
        if (space >= 0)
            t = parseClock(trimmed.mid(space + 1));
        if (!d.isValid() || !t.isValid())
            fail(m_text, QStringLiteral("Invalid date and time '%1'").arg(text));
        return QDateTime(d, t, Qt::UTC);
    }

    static Node logicalNode(const QString& sql, const QVariantList& params)
    {
        return Node{sql, params, ValueKind::Logical, false, {}};
    }

    static void requireCondition(const Node& node, const QString& text)
    {
        if (node.kind != ValueKind::Logical)
            fail(text, QStringLiteral("A condition is expected"));
    }

    // Nesting deeper than any filter a person writes is refused before it uses up the stack.
    static constexpr int kMaxNesting = 200;
    // Counts recursion depth for parseOr, parseNot and parseUnary. The constructor undoes its own
    // increment before failing, because a destructor does not run for a constructor that throws.
    class Nesting {
    public:
        explicit Nesting(Parser& parser)
            : m_parser(parser)
        {
            if (++m_parser.m_depth > kMaxNesting) {
                --m_parser.m_depth;
                fail(m_parser.m_text, QStringLiteral("Expression nested too deeply"));
            }
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    Node parseOr()
    {
        const Nesting nesting(*this);
        Node left = parseAnd();
        // Left-associative: "a .OR. b .OR. c" becomes ((a OR b) OR c).
        while (isWord(peek(), "OR")) {
            take();
            Node right = parseAnd();
            left = combine(left, right, "OR");
        }
        return left;
    }

    Node parseAnd()
    {
        Node left = parseNot();
        while (isWord(peek(), "AND")) {
            take();
            Node right = parseNot();
            left = combine(left, right, "AND");
        }
        return left;
    }

    Node combine(const Node& left, const Node& right, const char* op)
    {
        requireCondition(left, m_text);
        requireCondition(right, m_text);
        const SqlExpr a = render(left, ValueKind::Logical);
        const SqlExpr b = render(right, ValueKind::Logical);
        // Both sides are rendered as logicals, so their SQL and parameters are joined in textual
        // order, which keeps placeholders and params aligned.
        Node node = logicalNode(QStringLiteral("(%1 %2 %3)").arg(a.sql, QLatin1String(op), b.sql), a.params + b.params);
        // Pinned keys survive AND only. Under OR neither side is certain to hold, so they are
        // dropped.
        if (qstrcmp(op, "AND") == 0)
            node.fixedKeys = a.fixedKeys + b.fixedKeys;
        return node;
    }

    Node parseNot()
    {
        const Nesting nesting(*this);
        if (isWord(peek(), "NOT") || (peek().type == Tok::Op && peek().text == QLatin1String("!"))) {
            take();
            Node inner = parseNot();
            requireCondition(inner, m_text);
            const SqlExpr e = render(inner, ValueKind::Logical);
            // "!" and NOT both negate, and they can repeat: "!!a" parses as (NOT (NOT a)).
            return logicalNode(QStringLiteral("(NOT %1)").arg(e.sql), e.params);
        }
        return parseComparison();
    }

    Node parseComparison()
    {
        Node left = parseAdditive();
        // +, - and ! are not comparison operators; with no comparison the additive node is
        // returned as it is.
        if (peek().type != Tok::Op || peek().text == QLatin1String("+") || peek().text == QLatin1String("-")
            || peek().text == QLatin1String("!"))
            return left;
        QString op = take().text;
        if (op == QLatin1String("=="))
            op = QStringLiteral("=");
        if (op == QLatin1String("!=") || op == QLatin1String("#"))
            op = QStringLiteral("<>");
        Node right = parseAdditive();
        return compare(left, op, right);
    }

    static bool isNullLiteral(const Node& n) { return n.isLiteral && n.kind == ValueKind::Null; }

    static bool isBlankText(const Node& n)
    {
        return n.isLiteral && n.kind == ValueKind::Text && n.literal.toString().trimmed().isEmpty();
    }

    Node compare(const Node& left, const QString& op, const Node& right)
    {
        if (isNullLiteral(left) || isNullLiteral(right)) {
            const Node& other = isNullLiteral(left) ? right : left;
            // Only equality tests can take NULL. They become IS NULL or IS NOT NULL, since SQL "=
            // NULL" is never true.
            if (op != QLatin1String("=") && op != QLatin1String("<>"))
                fail(m_text, QStringLiteral("NULL can only be compared with = or <>"));
            const SqlExpr e = render(other, other.kind);
            return logicalNode(QStringLiteral("(%1 IS %2NULL)")
                                   .arg(e.sql, op == QLatin1String("=") ? QString() : QStringLiteral("NOT ")),
                               e.params);
        }
        // Empty text is stored as NULL, so a blank literal matches both.
        if ((op == QLatin1String("=") || op == QLatin1String("<>")) && (isBlankText(left) || isBlankText(right))
            && !(left.isLiteral && right.isLiteral)) {
            const Node& other = isBlankText(left) ? right : left;
            if (other.kind == ValueKind::Text) {
                const SqlExpr e = render(other, ValueKind::Text);
                // Example: NAME = '' becomes (COALESCE("NAME", '') = ''), which matches stored
                // NULLs, the form blank text is stored in. This applies only when the other side
                // is a text expression.
                return logicalNode(QStringLiteral("(COALESCE(%1, '') %2 '')").arg(e.sql, op), e.params);
            }
        }
        // A literal takes the kind of the expression it is compared with, so in DUE > '07/03/…'
        // the text is read as a date.
        ValueKind target = left.isLiteral && !right.isLiteral ? right.kind : left.kind;
        if (left.isLiteral && right.isLiteral && left.kind != right.kind) {
            // Two literals: a date beside text reads the text as a date.
            target = left.kind == ValueKind::Text ? right.kind : left.kind;
        }
        SqlExpr a = render(left, target);
        SqlExpr b = render(right, target);
        // Date beside timestamp is allowed, as is any kind beside NULL; other mixed kinds fail.
        if (!compatible(a.kind, b.kind))
            fail(m_text, QStringLiteral("Values of different types are compared"));
        // A field equal to a value is written as index keys are, so that an index on
        // the field serves the filter. The same records match: neither side is null.
        QStringList fixed;
        QString setCheck;
        // Only a field equal to a literal of the same rendered kind is rewritten. Other
        // comparisons keep the plain column.
        if (op == QLatin1String("=") && a.kind == b.kind && ((left.isColumn && right.isLiteral) || (right.isColumn && left.isLiteral))) {
            SqlExpr& column = left.isColumn ? a : b;
            const SqlExpr& literal = left.isColumn ? b : a;
            // Inline or number/logical literals have no parameter, so their value comes from the
            // node itself. Otherwise the bound storage text is used.
            const QVariant value = literal.params.isEmpty() ? literalValue(left.isColumn ? right : left) : literal.params.front();
            // An empty field stands as the lowest key in the index: a value equal to
            // that stand-in must not match empty fields.
            if (m_dialect.isNullKeyValue(column.kind, value))
                setCheck = QStringLiteral(" AND %1 IS NOT NULL").arg(column.sql);
            // The same COALESCE form as keySegment builds, so an index on this field's key
            // expression can serve the filter.
            column.sql = QStringLiteral("COALESCE(%1, %2)").arg(column.sql, m_dialect.nullKey(column.kind));
            fixed << column.sql;
        }
        Node node = logicalNode(QStringLiteral("(%1 %2 %3%4)").arg(a.sql, op, b.sql, setCheck), a.params + b.params);
        node.fixedKeys = fixed;
        return node;
    }

    // A number or logical literal as the value it stands for.
    static QVariant literalValue(const Node& node)
    {
        // Logical literals are converted with toBool, so isNullKeyValue sees a bool rather than
        // the stored QVariant.
        if (node.kind == ValueKind::Logical)
            return node.literal.toBool();
        return node.literal;
    }

    static bool compatible(ValueKind a, ValueKind b)
    {
        if (a == b || a == ValueKind::Null || b == ValueKind::Null)
            return true;
        const auto temporal = [](ValueKind k) { return k == ValueKind::Date || k == ValueKind::Timestamp; };
        return temporal(a) && temporal(b);
    }

    Node parseAdditive()
    {
        Node left = parseUnary();
        while (peek().type == Tok::Op && (peek().text == QLatin1String("+") || peek().text == QLatin1String("-"))) {
            const QString op = take().text;
            Node right = parseUnary();
            // A literal on the left takes the kind of the right side, otherwise the left side's
            // kind, as in compare().
            const ValueKind target = left.isLiteral ? right.kind : left.kind;
            const SqlExpr a = render(left, target);
            const SqlExpr b = render(right, target);
            // "+" on two texts concatenates, and on two numbers adds. "-" only works on numbers.
            // Any other pairing fails.
            if (a.kind == ValueKind::Text && b.kind == ValueKind::Text && op == QLatin1String("+")) {
                left = Node{m_dialect.concat(a.sql, b.sql), a.params + b.params, ValueKind::Text, false, {}};
            } else if (a.kind == ValueKind::Number && b.kind == ValueKind::Number) {
                left = Node{QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), a.params + b.params, ValueKind::Number,
                            false, {}};
            } else {
                fail(m_text, QStringLiteral("\"%1\" needs two texts or two numbers").arg(op));
            }
        }
        return left;
    }

    Node parseUnary()
    {
        const Nesting nesting(*this);
        if (peek().type == Tok::Op && peek().text == QLatin1String("-")) {
            take();
            Node inner = parseUnary();
            if (inner.kind != ValueKind::Number)
                fail(m_text, QStringLiteral("\"-\" needs a number"));
            if (inner.isLiteral) {
                // A negated literal stays a literal, so "-5" can still take part in the comparison
                // rewrite and renders as a number.
                inner.literal = -inner.literal.toDouble();
                return inner;
            }
            return Node{QStringLiteral("(-%1)").arg(inner.sql), inner.params, ValueKind::Number, false, {}};
        }
        return parsePrimary();
    }

    Node parsePrimary()
    {
        const Token t = take();
        switch (t.type) {
        case Tok::Number: {
            bool ok = false;
            const double value = t.text.toDouble(&ok);
            if (!ok)
                fail(m_text, QStringLiteral("Invalid number \"%1\"").arg(t.text));
            // Literal nodes carry their value in literal and leave sql empty for render to fill.
            return Node{{}, {}, ValueKind::Number, true, value};
        }
        case Tok::String:
            return Node{{}, {}, ValueKind::Text, true, t.text};
        case Tok::LParen: {
            Node inner = parseOr();
            expect(Tok::RParen, "\")\"");
            return inner;
        }
        case Tok::Ident:
            break;
        default:
            fail(m_text, QStringLiteral("Unexpected \"%1\"").arg(tokenText(t)));
        }
        const QString word = t.text.toUpper();
        if (word == QLatin1String("TRUE") || word == QLatin1String("FALSE"))
            return Node{{}, {}, ValueKind::Logical, true, word == QLatin1String("TRUE")};
        if (word == QLatin1String("NULL"))
            return Node{{}, {}, ValueKind::Null, true, QVariant()};
        // A word followed by "(" is a function call; its name is passed upper-cased.
        if (peek().type == Tok::LParen) {
            take();
            return parseFunction(word);
        }
        for (const FieldDef& f : m_fields) {
            if (f.name.compare(t.text, Qt::CaseInsensitive) == 0)
                return Node{Dialect::column(f.name), {}, valueKind(f.type), false, {}, true};
        }
        fail(m_text, QStringLiteral("Unknown field \"%1\"").arg(t.text));
    }

    Node parseFunction(const QString& name)
    {
        QList<Node> args;
        if (peek().type != Tok::RParen) {
            args.append(parseOr());
            while (peek().type == Tok::Comma) {
                take();
                args.append(parseOr());
            }
        }
        expect(Tok::RParen, "\")\"");
        // Every function here takes exactly one argument, and an empty argument list is refused
        // the same way.
        if (args.size() != 1)
            fail(m_text, QStringLiteral("%1 takes one argument").arg(name));
        const Node& arg = args.front();

        if (name == QLatin1String("CTOD") || name == QLatin1String("CTOTS")) {
            // CTOD and CTOTS accept only a quoted text and are evaluated now, giving date or
            // timestamp literals that render later in storage form.
            if (!arg.isLiteral || arg.kind != ValueKind::Text)
                fail(m_text, QStringLiteral("%1 needs a quoted text").arg(name));
            const QString text = arg.literal.toString();
            if (name == QLatin1String("CTOD")) {
                const QDate d = QDate::fromString(text.trimmed(), m_dateFormat);
                if (!d.isValid())
                    fail(m_text, QStringLiteral("Invalid date '%1'").arg(text));
                return Node{{}, {}, ValueKind::Date, true, d};
            }
            return Node{{}, {}, ValueKind::Timestamp, true, parseTimestampText(text)};
        }

        // The argument is rendered in its own kind, so a text literal inside a function becomes a
        // parameter or inline quoted text.
        const SqlExpr e = render(arg, arg.kind);
        auto textFunction = [&](const QString& sql) { return Node{sql, e.params, ValueKind::Text, false, {}}; };
        auto requireKind = [&](std::initializer_list<ValueKind> kinds) {
            for (ValueKind k : kinds)
                if (e.kind == k)
                    return;
            fail(m_text, QStringLiteral("%1 cannot take this argument").arg(name));
        };
        if (name == QLatin1String("UPPER")) {
            requireKind({ValueKind::Text});
            return textFunction(m_dialect.upper(e.sql));
        }
        if (name == QLatin1String("LOWER")) {
            requireKind({ValueKind::Text});
            return textFunction(m_dialect.lower(e.sql));
        }
        // TRIM and RTRIM strip trailing blanks only, LTRIM strips leading ones, and ALLTRIM maps
        // to SQL TRIM for both ends.
        if (name == QLatin1String("TRIM") || name == QLatin1String("RTRIM")) {
            requireKind({ValueKind::Text});
            return textFunction(m_dialect.trim(e.sql, "RTRIM"));
        }
        if (name == QLatin1String("LTRIM")) {
            requireKind({ValueKind::Text});
            return textFunction(m_dialect.trim(e.sql, "LTRIM"));
        }
        if (name == QLatin1String("ALLTRIM")) {
            requireKind({ValueKind::Text});
            return textFunction(m_dialect.trim(e.sql, "TRIM"));
        }
        if (name == QLatin1String("VAL")) {
            requireKind({ValueKind::Text});
            return Node{m_dialect.numericValue(e.sql), e.params, ValueKind::Number, false, {}};
        }
        if (name == QLatin1String("DTOS")) {
            // DTOS takes a date or a timestamp. What the digits look like is left to the dialect's
            // dateToDigits.
            requireKind({ValueKind::Date, ValueKind::Timestamp});
            return textFunction(m_dialect.dateToDigits(e.sql));
        }
        fail(m_text, QStringLiteral("Unknown function %1").arg(name));
    }

    QString m_text;
    QList<Token> m_tokens;
    qsizetype m_pos = 0;
    const Dialect& m_dialect;
    // Only a reference is kept: the field list must outlive the parser. The translator keeps its
    // own reference the same way.
    const QList<FieldDef>& m_fields;
    QString m_dateFormat;
    bool m_inline;
    int m_depth = 0;
};

} // namespace

ExpressionTranslator::ExpressionTranslator(const Dialect& dialect, const QList<FieldDef>& fields,
                                           const QString& sessionDateFormat)
    : m_dialect(dialect)
    , m_fields(fields)
    , m_dateFormat(sessionDateFormat)
{
}

// Blank text fails before parsing. The top node is rendered in its own kind, so a bare literal
// becomes its storage form.
SqlExpr ExpressionTranslator::translate(const QString& text, bool inlineLiterals, bool asCondition) const
{
    if (text.trimmed().isEmpty())
        fail(text, QStringLiteral("Empty expression"));
    Parser parser(text, m_dialect, m_fields, m_dateFormat, inlineLiterals);
    const Node node = parser.parseAll();
    if (asCondition && node.kind != ValueKind::Logical)
        fail(text, QStringLiteral("A condition is expected"));
    return parser.render(node, node.kind);
}

// Literals become typed parameters, returned in params in the order their placeholders appear.
SqlExpr ExpressionTranslator::condition(const QString& text) const { return translate(text, false, true); }

// The same condition with every literal written into the SQL text, so params stay empty.
SqlExpr ExpressionTranslator::inlineCondition(const QString& text) const { return translate(text, true, true); }

SqlExpr ExpressionTranslator::keySegment(const QString& segmentText) const
{
    SqlExpr e = translate(segmentText, true, false);
    // Wraps the segment so that a NULL value becomes the lowest key of its kind, the same wrapping
    // compare() gives a field equal to a value.
    e.sql = QStringLiteral("COALESCE(%1, %2)").arg(e.sql, m_dialect.nullKey(e.kind));
    return e;
}

QString quoteFilterString(const QString& value)
{
    QString quoted = value;
    // Gives text that tokenize reads back as the same string: it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString filterEquals(const QString& fieldName, const QString& value)
{
    // Builds an expression-language filter such as "CODE = 'A''B'", not SQL; it goes through the
    // translator like any typed filter.
    return fieldName + QStringLiteral(" = ") + quoteFilterString(value);
}

QString qtDateFormat(const QString& sessionDateFormat)
{
    // The format is lower-cased first, so "mm" always means month: "DD/MM/CCYY" becomes
    // "dd/mm/ccyy", then "dd/mm/yyyy", then "dd/MM/yyyy".
    QString format = sessionDateFormat.toLower();
    format.replace(QLatin1String("ccyy"), QLatin1String("yyyy"));
    format.replace(QLatin1String("mm"), QLatin1String("MM"));
    return format;
}

} // namespace wg::db
