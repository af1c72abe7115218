#pragma once

#include <QStringList>
#include <stdexcept>

namespace wg {

// Reading the structure file: one statement per line, a keyword and its argument.
struct StructureStatement {
    QString keyword;
    QString argument;
};

// Reads the statement at the line index and moves the index on; at the end of the
// lines sets `end` and returns an empty keyword. The keyword is the text up to the
// first blank with characters below code 33 trimmed off; the argument is the rest,
// untrimmed.
StructureStatement NextStatement(const QStringList& lines, int& index, bool& end);

// The n-th comma-separated item of the text, counting from 1; empty past the end.
QString CommaItem(const QString& text, int n);

// The lines of a structure file; throws std::runtime_error when it cannot be read.
QStringList ReadStructureFile(const QString& path);

// One table block: its name (upper case), its joined field list and its index texts.
struct StructureTable {
    QString name;
    QString fields;
    QStringList indexes;
};

// The ALIAS argument and every table block of a structure file, checked as a whole:
// throws InvalidStructureFile for a missing ALIAS line, another alias (compared
// exactly) or a block cut short, and DbError for a field or index text that does not
// read. Nothing has been changed when it throws.
struct ParsedStructure {
    QString aliasArgument;
    QList<StructureTable> tables;
};
ParsedStructure ParseStructure(const QStringList& lines, const QString& alias);

// A structure file without ALIAS, for another alias, or ending inside a table block.
class InvalidStructureFile : public std::runtime_error {
public:
    InvalidStructureFile();
};

} // namespace wg
