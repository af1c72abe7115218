#include "paradoxtable.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

extern "C" {
#include <paradox.h>
}

namespace wg::paradox {

namespace {

// Paradox counts days from 1 January of year 1 (day 1); Qt from the Julian day.
constexpr qint64 kJulianDayOfDayZero = 1721425;
constexpr qint64 kMillisecondsPerDay = 86400000;

FieldKind kindOf(char type)
{
    switch (type) {
    case pxfAlpha: return FieldKind::String;
    case pxfShort: return FieldKind::SmallInt;
    case pxfLong: return FieldKind::Integer;
    case pxfLogical: return FieldKind::Boolean;
    case pxfNumber: return FieldKind::Float;
    case pxfCurrency: return FieldKind::Currency;
    case pxfBCD: return FieldKind::Bcd;
    case pxfDate: return FieldKind::Date;
    case pxfTime: return FieldKind::Time;
    case pxfTimestamp: return FieldKind::Timestamp;
    case pxfBytes: return FieldKind::Bytes;
    case pxfBLOb:
    case pxfOLE: return FieldKind::Blob;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: return FieldKind::Memo;
    case pxfGraphic: return FieldKind::Graphic;
    case pxfAutoInc: return FieldKind::AutoInc;
    default: return FieldKind::Unknown;
    }
}

// Milliseconds counted from day 1, the first day of year 1; before it, past the last day of
// year 9999, or no number at all, it is damage and reads as no value.
QVariant timestampOf(double milliseconds)
{
    constexpr double kFirst = double(kMillisecondsPerDay);
    constexpr double kEnd = 3652060.0 * kMillisecondsPerDay;
    if (!(milliseconds >= kFirst && milliseconds < kEnd))
        return {};
    const qint64 total = qint64(milliseconds);
    const QDate date = QDate::fromJulianDay(total / kMillisecondsPerDay + kJulianDayOfDayZero);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(total % kMillisecondsPerDay)));
}

QVariant valueOf(const Field& field, const pxval_t& value)
{
    if (value.isnull)
        return {};
    switch (field.kind) {
    case FieldKind::String:
    case FieldKind::Memo: return QString::fromUtf8(value.value.str.val, value.value.str.len).trimmed();
    case FieldKind::Bcd: return QString::fromLatin1(value.value.str.val, value.value.str.len).toDouble();
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::AutoInc: return qint64(value.value.lval);
    case FieldKind::Boolean: return value.value.lval != 0;
    case FieldKind::Float:
    case FieldKind::Currency: return value.value.dval;
    case FieldKind::Date: return QDate::fromJulianDay(value.value.lval + kJulianDayOfDayZero);
    case FieldKind::Time: return QTime::fromMSecsSinceStartOfDay(int(value.value.lval % kMillisecondsPerDay));
    case FieldKind::Timestamp: return timestampOf(value.value.dval);
    case FieldKind::Bytes:
    case FieldKind::Blob:
    case FieldKind::Graphic: return QByteArray(value.value.str.val, value.value.str.len);
    case FieldKind::Unknown: break;
    }
    return {};
}

} // namespace

struct Table::Document {
    pxdoc_t* doc = nullptr;
    QString lastError;

    static void onError(pxdoc_t*, int level, const char* message, void* self)
    {
        if (level != PX_Warning)
            static_cast<Document*>(self)->lastError = QString::fromUtf8(message).trimmed();
    }
};

QStringList Table::tableNames(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names << info.completeBaseName();
    return names;
}

namespace {
// pxlib trusts a table's header: a file cut short of the blocks its header declares, or a
// chain of data blocks that runs in a circle, can keep it reading for ever. Such a file is
// refused before pxlib sees it, as is a password-protected one, whose blocks cannot be
// checked before they are decrypted.
void checkBlocks(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return; // pxlib tells why
    const auto refused = [&filePath](const char* why) {
        return Error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath), QLatin1String(why)).toStdString());
    };
    const QByteArray head = file.read(0x60);
    if (head.size() < 0x60)
        throw refused("the table is damaged or cut short");
    const auto word = [&head](int at) { return qint64(qFromLittleEndian<quint16>(head.constData() + at)); };
    // Data tables only (keyed or not), of the versions 3.0 to 7: pxlib reads the second header
    // of other files and versions only in part.
    const quint8 fileType = quint8(head[0x04]);
    const quint8 version = quint8(head[0x39]);
    if ((fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB) || version < 3 || version > 12)
        throw refused("not a Paradox table of version 3 to 7");
    // The second password field is in the headers of version 4 and later only; the first one
    // points to it with 0xff00ff00.
    const quint32 encryption = qFromLittleEndian<quint32>(head.constData() + 0x25);
    const bool laterVersion = version >= 5;
    if (encryption == 0xff00ff00 && !laterVersion)
        throw refused("the table is damaged or cut short");
    if ((encryption != 0 && encryption != 0xff00ff00) || (laterVersion && qFromLittleEndian<quint32>(head.constData() + 0x5c) != 0))
        throw refused("the table is password-protected (remove the password in Paradox first)");
    // Paradox tables hold 1 to 255 fields; pxlib reads a name for each one the header
    // claims, a byte at a time, past the end of the file if it must.
    const qint64 fieldCount = word(0x21);
    if (fieldCount < 1 || fieldCount > 255)
        throw refused("the table is damaged or cut short");
    const qint64 headerSize = word(0x02);
    const qint64 blockSize = qint64(quint8(head[0x05])) * 1024;
    const qint64 fileBlocks = word(0x0C);
    if (blockSize < 1024 || blockSize > 32 * 1024 || file.size() < headerSize + fileBlocks * blockSize)
        throw refused("the table is damaged or cut short");
    QSet<qint64> seen;
    for (qint64 block = word(0x0E); block != 0;) {
        if (block > fileBlocks || seen.contains(block) || !file.seek(headerSize + (block - 1) * blockSize))
            throw refused("the table is damaged or cut short");
        seen.insert(block);
        const QByteArray next = file.read(2);
        if (next.size() < 2)
            throw refused("the table is damaged or cut short");
        block = qFromLittleEndian<quint16>(next.constData());
    }
}

// The bytes pxlib reads for one value of the type: numbers and dates whole whatever length
// the header declares, text and binary fields their declared length, a BLOb field's pointer
// from its last ten bytes.
int widthRead(char type, int declared)
{
    switch (type) {
    case pxfLogical: return 1;
    case pxfShort: return 2;
    case pxfLong:
    case pxfDate:
    case pxfTime:
    case pxfAutoInc: return 4;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp: return 8;
    case pxfBCD: return 17;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic: return qMax(declared, 10);
    default: return declared;
    }
}

// pxlib reads each field of a record at the offset the earlier fields' lengths give, inside a
// buffer of the record size the header declares: a header whose fields do not fit that record
// would have it read past the buffer.
void checkFields(pxdoc_t* doc, const QString& filePath)
{
    const pxfield_t* fields = PX_get_fields(doc);
    const int count = PX_get_num_fields(doc);
    qint64 offset = 0;
    for (int i = 0; i < count; ++i) {
        const int declared = fields[i].px_flen;
        if (declared <= 0 || widthRead(fields[i].px_ftype, declared) > declared)
            offset = -1;
        if (offset < 0)
            break;
        offset += declared;
    }
    if (count <= 0 || offset < 0 || offset > doc->px_head->px_recordsize)
        throw Error(QStringLiteral("%1: the table's fields do not fit its records (the table is damaged)")
                        .arg(QDir::toNativeSeparators(filePath))
                        .toStdString());
}
} // namespace

Table::Table(const QString& filePath)
    : m_document(std::make_unique<Document>())
{
    checkBlocks(filePath);
    Document& d = *m_document;
    d.doc = PX_new3(&Document::onError, nullptr, nullptr, nullptr, &d);
    if (!d.doc)
        throw Error("Out of memory");
    if (PX_open_file(d.doc, QFile::encodeName(filePath).constData()) < 0) {
        const QString reason = d.lastError.isEmpty() ? QStringLiteral("not a Paradox table") : d.lastError;
        PX_delete(d.doc);
        d.doc = nullptr;
        throw Error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath), reason).toStdString());
    }
    try {
        checkFields(d.doc, filePath);
    } catch (...) {
        PX_close(d.doc);
        PX_delete(d.doc);
        d.doc = nullptr;
        throw;
    }
    PX_set_targetencoding(d.doc, "UTF-8");
    const QFileInfo info(filePath);
    for (const QString& blobName : {info.completeBaseName() + QStringLiteral(".MB"), info.completeBaseName() + QStringLiteral(".mb")}) {
        const QString blobPath = info.dir().filePath(blobName);
        if (QFileInfo::exists(blobPath)) {
            PX_set_blob_file(d.doc, QFile::encodeName(blobPath).constData());
            break;
        }
    }
    const pxfield_t* fields = PX_get_fields(d.doc);
    for (int i = 0, n = PX_get_num_fields(d.doc); i < n; ++i) {
        Field field{QString::fromLatin1(fields[i].px_fname), kindOf(fields[i].px_ftype), fields[i].px_flen, 0};
        if (field.kind == FieldKind::Bcd)
            field.decimals = fields[i].px_fdc;
        m_fields << field;
    }
}

Table::~Table()
{
    if (m_document->doc) {
        PX_close(m_document->doc);
        PX_delete(m_document->doc);
    }
}

int Table::recordCount() const { return PX_get_num_records(m_document->doc); }

QVariantList Table::record(int recordNumber) const
{
    Document& d = *m_document;
    d.lastError.clear();
    pxval_t** values = PX_retrieve_record(d.doc, recordNumber);
    if (!values)
        throw Error(d.lastError.isEmpty() ? "The record cannot be read" : d.lastError.toStdString());
    QVariantList row;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        row << valueOf(m_fields[i], *values[i]);
        if (!values[i]->isnull && (values[i]->type == pxfAlpha || values[i]->type == pxfMemoBLOb
                                   || values[i]->type == pxfFmtMemoBLOb || values[i]->type == pxfBLOb
                                   || values[i]->type == pxfOLE || values[i]->type == pxfGraphic
                                   || values[i]->type == pxfBytes || values[i]->type == pxfBCD))
            d.doc->free(d.doc, values[i]->value.str.val);
        d.doc->free(d.doc, values[i]);
    }
    d.doc->free(d.doc, values);
    return row;
}

QList<Index> Table::indexes() const
{
    const int keyFields = m_document->doc->px_head->px_primarykeyfields;
    if (keyFields <= 0 || keyFields > m_fields.size())
        return {};
    Index primary;
    primary.unique = true;
    for (int i = 0; i < keyFields; ++i)
        primary.fields << m_fields[i].name;
    return {primary};
}

} // namespace wg::paradox
