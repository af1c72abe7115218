#pragma once

#include "platform/db/fielddef.h"

#include <QVariant>
#include <stdexcept>

namespace wg::csv {

// The cell conventions of every CSV file the programs read and write:
//   dates YYYY-MM-DD; times HH:MM or HH:MM:SS; time stamps YYYY-MM-DD HH:MM:SS (a
//   fraction of the second as .zzz where the value has one); logicals T and F (read also
//   true/false, Y/N, 1/0, any case); numbers with a point; blobs in base64; an empty cell
//   is an empty field.

// The cell of a field's value.
QString cellText(db::FieldType type, const QVariant& value);

// The value of a cell for a field: null for an empty cell. Throws ValueError naming why
// the text does not fit the field (not a date, too long for its width, ...).
QVariant cellValue(const db::FieldDef& field, const QString& text);

class ValueError : public std::runtime_error {
public:
    explicit ValueError(const QString& why)
        : std::runtime_error(why.toStdString())
    {
    }
    QString why() const { return QString::fromStdString(what()); }
};

} // namespace wg::csv
