#pragma once

#include "platform/paradox/paradoxtable.h"

#include <QVariantList>

namespace wg::test {

// Writes a small Paradox table (NAME.DB) for the import tests: its fields, its rows
// (null, integers, doubles, texts, dates, times, booleans; a double given for a timestamp is
// stored as it is) and the leading key fields.
struct ParadoxColumn {
    const char* name;
    paradox::FieldKind kind;
    int size;
};
void WriteParadoxTable(const QString& path, const QList<ParadoxColumn>& columns, const QList<QVariantList>& rows,
                       int keyFields = 0);

} // namespace wg::test
