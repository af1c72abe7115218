#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <stdexcept>

namespace wg::paradox {

// Field kinds of the old single-user tables, as far as the import tells them apart.
enum class FieldKind {
    Unknown,
    String,
    SmallInt,
    Integer,
    Boolean,
    Float,
    Currency,
    Bcd,
    Date,
    Time,
    Timestamp,
    Bytes,
    Blob,
    Memo,
    Graphic,
    AutoInc,
};

struct Field {
    QString name;
    FieldKind kind = FieldKind::Unknown;
    int size = 0;
    int decimals = 0; // BCD only
};

// An index of an old table: an expression index has no field list.
struct Index {
    QString name; // empty for the primary index
    QStringList fields;
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
    QString expression;
};

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One Paradox table (NAME.DB, with its NAME.MB for memos and pictures), read-only.
class Table {
public:
    // The tables of a folder, names without extension, in name order.
    static QStringList tableNames(const QString& folder);

    // Throws Error when the file is missing or not a Paradox table.
    explicit Table(const QString& filePath);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const QList<Field>& fields() const { return m_fields; }
    int recordCount() const;
    // The values in field order: QString, int, qint64, double, bool, QDate, QTime,
    // QDateTime, QByteArray, or a null QVariant for an empty value. Throws Error for a
    // record that cannot be read.
    QVariantList record(int recordNumber) const;
    // The primary index (the leading key fields, unique); the secondary indexes are not
    // read.
    QList<Index> indexes() const;

private:
    struct Document;
    std::unique_ptr<Document> m_document;
    QList<Field> m_fields;
};

} // namespace wg::paradox
