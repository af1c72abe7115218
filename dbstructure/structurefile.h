#pragma once

#include <QStringList>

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

} // namespace wg
