/*
 * Turns a structure file's text into statements and table blocks. ReadStructureFile yields the
 * lines with any trailing carriage return removed. NextStatement splits one line into keyword and
 * argument and advances an index that readUntil, readTableBlock and ParseStructure share, so each
 * block is read from where the last one stopped. ParseStructure checks the ALIAS first, collects
 * every TABLE_BEGIN block, and parses field lists and index texts only after all blocks are read.
 */
#include "structurefile.h"

#include "platform/db/fielddef.h"
#include "platform/db/indexdef.h"

#include <QCoreApplication>
#include <QFile>
#include <stdexcept>

namespace wg {

namespace {
QString trimControl(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Code points below 33 are the blank and the control characters, so "\tFIELD " trims to
    // "FIELD".
    while (start < end && text[start].unicode() < 33)
        ++start;
    while (end > start && text[end - 1].unicode() < 33)
        --end;
    return text.mid(start, end - start);
}
} // namespace

StructureStatement NextStatement(const QStringList& lines, int& index, bool& end)
{
    if (index >= lines.size()) {
        end = true;
        return {};
    }
    end = false;
    const QString line = lines[index++];
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {trimControl(line), QString()};
    // The argument starts just after the first blank and keeps any further blanks: "INDEX  a"
    // gives keyword "INDEX" and argument " a".
    return {trimControl(line.left(blank + 1)), line.mid(blank + 1)};
}

QString CommaItem(const QString& text, int n)
{
    const QStringList items = text.split(QLatin1Char(','));
    // For "X,Y", n=2 gives "Y", while n=0 and n=3 both give an empty string.
    return n >= 1 && n <= items.size() ? items[n - 1] : QString();
}

QStringList ReadStructureFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QCoreApplication::translate("StructureFile", "Cannot read the structure file %1").arg(path).toStdString());
    // Splitting on '\n' leaves an empty last line when the file ends with a newline; its empty
    // keyword matches nothing and is passed over.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

namespace {
// Reads statements until the keyword; the end of the lines is an invalid file.
StructureStatement readUntil(const QStringList& lines, int& index, const char* keyword)
{
    bool end = false;
    for (;;) {
        StructureStatement s = NextStatement(lines, index, end);
        if (end)
            throw InvalidStructureFile();
        if (s.keyword == QLatin1String(keyword))
            return s;
    }
}

StructureTable readTableBlock(const QStringList& lines, int& index)
{
    StructureTable block;
    // Lines between TABLE_BEGIN and TABLE are skipped; the name is trimmed and upper-cased.
    block.name = readUntil(lines, index, "TABLE").argument.trimmed().toUpper();
    bool end = false;
    for (;;) {
        const StructureStatement s = NextStatement(lines, index, end);
        if (end)
            throw InvalidStructureFile();
        if (s.keyword == QLatin1String("FIELD"))
            block.fields += s.argument.trimmed();
        else if (s.keyword == QLatin1String("FIELD_END"))
            break;
    }
    // The index section starts after FIELD_END; lines other than INDEX are ignored until
    // INDEX_END.
    for (;;) {
        const StructureStatement s = NextStatement(lines, index, end);
        if (end)
            throw InvalidStructureFile();
        if (s.keyword == QLatin1String("INDEX"))
            block.indexes << s.argument.trimmed();
        else if (s.keyword == QLatin1String("INDEX_END"))
            break;
    }
    return block;
}
} // namespace

InvalidStructureFile::InvalidStructureFile()
    : std::runtime_error(QCoreApplication::translate("StructureFile", "Invalid Structure File").toStdString())
{
}

ParsedStructure ParseStructure(const QStringList& lines, const QString& alias)
{
    int index = 0;
    ParsedStructure parsed;
    parsed.aliasArgument = readUntil(lines, index, "ALIAS").argument;
    // Only the first comma item of the ALIAS argument is compared, exactly and without trimming.
    if (CommaItem(parsed.aliasArgument, 1) != alias)
        throw InvalidStructureFile();
    bool end = false;
    for (;;) {
        const StructureStatement s = NextStatement(lines, index, end);
        if (end)
            break;
        // Any other line outside a table block is ignored.
        if (s.keyword == QLatin1String("TABLE_BEGIN"))
            parsed.tables << readTableBlock(lines, index);
    }
    // The parse results are discarded: these calls only make a bad field or index text throw
    // before the caller receives anything.
    for (const StructureTable& table : parsed.tables) {
        db::parseFieldList(table.fields);
        for (const QString& text : table.indexes)
            db::parseIndexDef(text);
    }
    return parsed;
}

} // namespace wg
