/*
 * Reads and writes the "tag,expression,condition,[options]" text of an index tag, and splits key
 * expressions into their segments. The option table fixes the order in which options are written,
 * and parsing searches it without regard to case.
 */
#include "indexdef.h"

#include "dberror.h"

namespace wg::db {

namespace {
struct OptionWord {
    IndexOption option;
    const char* word;
};
constexpr OptionWord kOptionWords[] = {
    {IndexOption::Compound, "COMPOUND"},
    {IndexOption::Custom, "CUSTOM"},
    {IndexOption::Descending, "DESCENDING"},
    {IndexOption::Unique, "UNIQUE"},
};
} // namespace

QString IndexDef::description(bool withKeyword) const
{
    QStringList words;
    for (const auto& o : kOptionWords)
        if (options.testFlag(o.option))
            words << QString::fromLatin1(o.word);
    // An empty condition still keeps its place, for example "BYLOG,LOG_NO;LEG,,[UNIQUE]".
    const QString text = QStringLiteral("%1,%2,%3,[%4]").arg(tag, expression, condition, words.join(QLatin1Char(',')));
    return withKeyword ? QStringLiteral("INDEX ") + text : text;
}

IndexDef parseIndexDef(const QString& text)
{
    // Tag and expression must both be non-blank. The condition is the trimmed third
    // comma-separated piece, or empty when there is none.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts[0].trimmed().isEmpty() || parts[1].trimmed().isEmpty())
        throw DbError(ErrorCode::BadExpression, QStringLiteral("Invalid index definition \"%1\"").arg(text));
    IndexDef def;
    def.tag = parts[0].trimmed();
    def.expression = parts[1].trimmed();
    def.condition = parts.size() > 2 ? parts[2].trimmed() : QString();
    // Options are read from the raw text, not from the split parts. Unknown words are ignored, and
    // a repeated word sets the same flag again.
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (open >= 0 && close > open) {
        const QStringList words = text.mid(open + 1, close - open - 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& w : words)
            for (const auto& o : kOptionWords)
                if (w.trimmed().compare(QLatin1String(o.word), Qt::CaseInsensitive) == 0)
                    def.options |= o.option;
    }
    return def;
}

QStringList keySegments(const QString& expression)
{
    QStringList segments;
    QString current;
    int depth = 0;
    QChar quote;
    // Tracks one open quote and the parenthesis depth, and splits on a semicolon only outside
    // quotes at depth 0. For example, "UPPER(A;B);C" gives {"UPPER(A;B)", "C"}.
    for (const QChar c : expression) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(';') && depth == 0) {
            // Segments are trimmed, and an empty segment before a semicolon is kept. Only a blank
            // last piece is dropped, so "A;" gives {"A"} but ";A" gives {"", "A"}.
            segments << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        segments << current.trimmed();
    return segments;
}

} // namespace wg::db
