/*
 * Writes Paradox tables for import tests through the pxlib C library. The column list becomes
 * pxlib field descriptors, and the file is created as an indexed table with the given number of
 * key fields. Each row is then converted value by value into pxlib values and inserted. Dates
 * become Paradox day counts, and times and timestamps become millisecond counts. A failure to
 * create the file or to insert a record throws.
 */
#include "paradoxfiles.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <stdexcept>

extern "C" {
#include <paradox.h>
}

namespace wg::test {

namespace {

// Maps each field kind the tests use to its pxlib type code; any other kind throws
// std::invalid_argument while the descriptors are built, before the file is removed or created.
char typeOf(paradox::FieldKind kind)
{
    using paradox::FieldKind;
    switch (kind) {
    case FieldKind::String: return pxfAlpha;
    case FieldKind::SmallInt: return pxfShort;
    case FieldKind::Integer: return pxfLong;
    case FieldKind::Boolean: return pxfLogical;
    case FieldKind::Float: return pxfNumber;
    case FieldKind::Currency: return pxfCurrency;
    case FieldKind::Date: return pxfDate;
    case FieldKind::Time: return pxfTime;
    case FieldKind::Timestamp: return pxfTimestamp;
    case FieldKind::AutoInc: return pxfAutoInc;
    default: throw std::invalid_argument("field kind not written by the test tables");
    }
}

// Subtracted from Qt's Julian day number to give the day count that Paradox stores; QDate(2000, 1,
// 1) has Julian day 2451545 and is stored as 730120.
constexpr long kJulianDayOfDayZero = 1721425;

} // namespace

void WriteParadoxTable(const QString& path, const QList<ParadoxColumn>& columns, const QList<QVariantList>& rows,
                       int keyFields)
{
    pxdoc_t* doc = PX_new();
    const int n = int(columns.size());
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * n, "fields"));
    for (int i = 0; i < n; ++i)
        fields[i] = {PX_strdup(doc, columns[i].name), typeOf(columns[i].kind), columns[i].size, 0};
    // Any earlier file at the path is removed first, so each call starts from an empty table.
    QFile::remove(path);
    if (PX_create_file(doc, fields, n, QFile::encodeName(path).constData(), pxfFileTypIndexDB) < 0)
        throw std::runtime_error("cannot create the Paradox table");
    // The key count is set after creation; the first keyFields columns form the primary key.
    PX_set_value(doc, "numprimkeys", float(keyFields));
    // Holds the Latin-1 bytes of this row's strings, which the pxlib values point into, so they
    // must live until the insert; the list is cleared at the start of each row.
    QList<QByteArray> texts;
    for (const QVariantList& row : rows) {
        auto** values = static_cast<pxval_t**>(doc->malloc(doc, sizeof(pxval_t*) * n, "values"));
        texts.clear();
        for (int i = 0; i < n; ++i) {
            MAKE_PXVAL(doc, values[i]);
            values[i]->type = fields[i].px_ftype;
            // QList::value returns a null QVariant past the end, so a row shorter than the column
            // list writes nulls for its missing trailing fields.
            const QVariant& v = row.value(i);
            values[i]->isnull = v.isNull();
            if (v.isNull())
                continue;
            switch (columns[i].kind) {
            case paradox::FieldKind::String:
                texts << v.toString().toLatin1();
                values[i]->value.str.val = texts.last().data();
                values[i]->value.str.len = int(texts.last().size());
                break;
            case paradox::FieldKind::Float:
            case paradox::FieldKind::Currency: values[i]->value.dval = v.toDouble(); break;
            case paradox::FieldKind::Date: values[i]->value.lval = long(v.toDate().toJulianDay() - kJulianDayOfDayZero); break;
            case paradox::FieldKind::Time: values[i]->value.lval = v.toTime().msecsSinceStartOfDay(); break;
            case paradox::FieldKind::Timestamp: {
                // A double is passed through unchanged, so a test can store any raw timestamp
                // number.
                if (v.typeId() == QMetaType::Double) { // a stored number as it is, damaged or not
                    values[i]->value.dval = v.toDouble();
                    break;
                }
                const QDateTime t = v.toDateTime();
                // Milliseconds since day zero: noon on 1 January 2000 gives 730120 × 86400000 +
                // 43200000 = 63082411200000.
                values[i]->value.dval = double(t.date().toJulianDay() - kJulianDayOfDayZero) * 86400000.0
                    + t.time().msecsSinceStartOfDay();
                break;
            }
            // Small integer, integer, boolean and auto-increment values are written as integers; a
            // boolean becomes 1 or 0.
            default: values[i]->value.lval = long(v.toLongLong()); break;
            }
        }
        if (PX_insert_record(doc, values) < 0)
            throw std::runtime_error("cannot write a Paradox record");
        // The value array is freed after each insert, because a new one is allocated for every
        // row.
        for (int i = 0; i < n; ++i)
            doc->free(doc, values[i]);
        doc->free(doc, values);
    }
    // PX_close finishes the file before PX_delete frees the document.
    PX_close(doc);
    PX_delete(doc);
}

} // namespace wg::test
