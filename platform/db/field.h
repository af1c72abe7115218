#pragma once

#include "fielddef.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace wg::db {

class Table;

// One field of a table object: its definition and the value of the current record.
// Data fields come from the table; calculated fields are filled by the table's
// calc-fields event; lookup fields read another table by key.
class Field {
public:
    enum class Kind { Data, Calculated, Lookup };

    QString name() const { return m_def.name; }
    const FieldDef& definition() const { return m_def; }
    FieldType type() const { return m_def.type; }
    int size() const { return m_def.length; }
    Kind kind() const { return m_kind; }
    Table& table() const { return *m_table; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;

    // Needs the table in edit or insert state (calculated fields: inside the
    // calc-fields event). Text is cut to the field's width and loses trailing blanks;
    // empty text becomes null. Fires the change event.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Numbers: "###0.0", "#,##0.00"; dates and times: "mm/dd/yyyy hh:mm" style.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    QString displayText() const;

    // Runs after every change of the value.
    std::function<void(Field&)> onChange;

    // The value normalised to this field's type and width.
    QVariant normalized(const QVariant& value) const;

private:
    friend class Table;
    Field(Table* table, const FieldDef& def, Kind kind, int slot);

    Table* m_table;
    FieldDef m_def;
    Kind m_kind;
    int m_slot; // position in the table's record buffer
    bool m_readOnly = false;
    bool m_declared = false; // named before the table was first opened
    QString m_displayFormat;

    // Lookup fields: this table's key fields, the other table and its key and result fields.
    QStringList m_lookupKeys;
    Table* m_lookupTable = nullptr;
    QStringList m_lookupTableKeys;
    QString m_lookupResult;
};

// Turns a display format of the original notation ("mm/dd/yyyy hh:mm", "###0.00")
// into text for a value.
QString formatDateTimeValue(const QDateTime& value, const QString& format);
QString formatNumberValue(double value, const QString& format);

} // namespace wg::db
