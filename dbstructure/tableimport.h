#pragma once

#include <QString>
#include <stdexcept>

class QTextStream;

namespace wg {

class TdmOps;

// How the rows of a file are added.
enum class ImportMode {
    // As stored: no rule runs; the record key, the stamps and AUTOINC numbers are given
    // where the file has no column for them.
    Plain,
    // As a user enters them: the table's own insert operation, then each field of the
    // header in column order, then the post, so every rule of the data module fires.
    Rules,
};

// A refused file: the line of the CSV (0 when the refusal is not about a line) and why,
// naming the field where one is concerned.
class ImportError : public std::runtime_error {
public:
    ImportError(int line, const QString& why);
    int line() const { return m_line; }
    QString why() const { return m_why; }

private:
    int m_line;
    QString m_why;
};

// Adds the rows of a CSV text (a header of field names, then one row per record) to a
// table of the module's data, all or nothing: any refused row refuses the whole file.
// Returns the count of rows added. Throws ImportError.
int ImportTable(TdmOps& ops, const QString& table, QTextStream& csv, ImportMode mode);

} // namespace wg
