#pragma once

#include "connection.h"
#include "dberror.h"
#include "expression.h"
#include "field.h"
#include "indexdef.h"
#include "tableevents.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace wg::db {

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

struct Bookmark {
    qint64 rowId = -1;
    bool isValid() const { return rowId >= 0; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// A table object: one table of a connection seen through an order (index tag or
// field list), an optional filter and an optional master link, one current record
// at a time. Every move asks the engine (keyset navigation); a short read-ahead
// page serves consecutive moves in one direction.
class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Table(QObject* parent = nullptr);
    Table(Connection* connection, const QString& tableName, QObject* parent = nullptr);
    ~Table() override;

    Connection* connection() const { return m_connection; }
    void setConnection(Connection* connection);
    QString tableName() const { return m_tableName; }
    void setTableName(const QString& name);
    bool exclusive() const { return m_exclusive; }
    void setExclusive(bool exclusive);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A post (from its before-post events to the write) and a delete (from its before-delete
    // events) run in one transaction, for rules that change other tables with the record.
    bool writesInTransaction() const { return m_writesInTransaction; }
    void setWritesInTransaction(bool on) { m_writesInTransaction = on; }

    // The order: a named index tag, or a ";"-separated list of fields.
    QString indexName() const { return m_indexName; }
    void setIndexName(const QString& tag);
    QString indexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString& fields);

    QString filter() const { return m_filter; }
    void setFilter(const QString& filterText);
    bool isFiltered() const { return m_filtered; }
    void setFiltered(bool filtered);

    // Follows the current record of the master through the named fields.
    void setMaster(Table* master, const QString& masterFields, const QString& detailFields = {});
    Table* master() const { return m_master; }
    QString masterFields() const { return m_masterFields.join(QLatin1Char(';')); }
    QString detailFields() const { return m_detailFields.join(QLatin1Char(';')); }

    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isModified() const { return m_modified; }

    void first();
    void last();
    void next();
    void prior();
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;
    int recordCount();
    void refresh();

    bool locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& fieldName, const QVariant& value, LocateOptions options = {})
    {
        return locate(QStringList{fieldName}, QVariantList{value}, options);
    }
    // On the current index: the first record whose leading key segments equal the values.
    bool findKey(const QVariantList& values);
    // The first record at or after the values on the current index, else the last.
    void findNearest(const QVariantList& values);
    // A value of another record, read without moving.
    QVariant lookup(const QStringList& keyFields, const QVariantList& keyValues, const QString& resultField);

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& bookmark);
    void gotoBookmark(const Bookmark& bookmark);

    void edit();
    void insert();
    void append() { insert(); }
    void post();
    void cancel();
    void deleteRecord();
    // Posts or cancels a pending edit, as a move does.
    void checkBrowseMode();

    // The field of that name (any letter case). On a closed table a field named here
    // is declared and bound when the table opens, so handlers can be attached early.
    Field* field(const QString& name);
    Field* findField(const QString& name) const;
    const std::vector<std::unique_ptr<Field>>& fields() const { return m_fields; }
    QList<FieldDef> fieldDefs() const { return m_defs; }
    Field* addCalculatedField(const QString& name, FieldType type, int size = 0);
    Field* addLookupField(const QString& name, FieldType type, int size, const QString& keyFields, Table* lookupTable,
                          const QString& lookupKeyFields, const QString& resultField);

    // Makes the other (closed) table object a copy of this view: the same table, order,
    // filter, master link, calculated and lookup fields and their events.
    void copyViewTo(Table& other) const;

    void disableControls() { ++m_disableCount; }
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    TableEvents events;

Q_SIGNALS:
    void stateChanged();
    // A field's value changed (field set) or the whole record changed (nullptr).
    void dataChanged(wg::db::Field* field);
    // The order, the filter or the master record changed, or the records were read again:
    // the records shown are read anew.
    void viewChanged();

private:
    friend class Field;
    friend class Connection;
    // The connection is going away: the table closes without asking it anything.
    void connectionGone();
    struct Row {
        QVariantList values; // data fields, application form
        QVariantList keys;   // order key values as the engine gave them
        qint64 rowId = -1;
    };
    enum class Direction { Forward, Backward };

    QVariant slotValue(int slot) const;
    // Opening reads nothing: the first record is read when something asks for it.
    void ensurePositioned() const;
    void setSlotValue(Field& field, const QVariant& value);
    void requireActive() const;
    void bindFields();
    void prepareQueries();
    QString baseWhere(QVariantList& params, QStringList* fixedKeys = nullptr) const;
    QString keyEquals(const FieldDef& def, const QVariant& value, QVariantList& params,
                      QStringList* fixedKeys = nullptr) const;
    QList<Row> fetch(Direction direction, const Row* after, int limit, const QString& extraWhere = {},
                     const QVariantList& extraParams = {});
    std::optional<Row> fetchByRowId(qint64 rowId);
    bool accepts(const Row& row);
    void setCurrent(const Row& row);
    void clearCurrent();
    void moveTo(const std::optional<Row>& row);
    void resyncAround(const Row& anchor);
    bool pageUsable(Direction direction) const;
    // Also forgets the values looked up: a refresh or a move asks the engine again.
    void invalidatePage()
    {
        m_page.clear();
        m_lookups.clear();
    }
    void readRowInto(QSqlQuery& query, Row& row) const;
    // Lookups and calculated fields; after a change of one field only the lookups it keys.
    void computeDerivedFields(const Field* changed = nullptr);
    void notifyState();
    void notifyData(Field* field);
    void notifyView();
    void scrollTo(const std::function<void()>& move);
    // Moves to the first record of the view that meets the condition; false when none does.
    bool moveToFirstWhere(const QString& condition, const QVariantList& params);
    void step(Direction direction);
    void positionFirst();
    void startPage(Direction direction, const QList<Row>& rows, int limit);
    void changeView(const std::function<void()>& change, bool reposition);
    void keepCurrentRecord();
    QString keyComparison(const QVariantList& values, const QString& op, QVariantList& params) const;
    void lockCurrentRecord();
    void releaseRecordLock();
    void masterChanged();
    QVariantList masterValues() const;
    void writeRecord();

    Connection* m_connection = nullptr;
    QString m_tableName;
    QString m_sqlName;
    bool m_exclusive = false;
    bool m_readOnly = false;
    bool m_writesInTransaction = false;
    QString m_indexName;
    QString m_indexFieldNames;
    QString m_filter;
    bool m_filtered = false;
    Table* m_master = nullptr;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QMetaObject::Connection m_masterLink;

    State m_state = State::Inactive;
    QList<FieldDef> m_defs;
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_dataFieldCount = 0;

    // Compiled on open and whenever the order or filter changes.
    QStringList m_keySql;
    QList<ValueKind> m_keyKinds;
    bool m_descending = false;
    SqlExpr m_filterSql;
    QString m_tagCondition;
    QString m_selectList;

    QVariantList m_buffer;
    QVariantList m_original;
    Row m_current;
    bool m_hasRecord = false;
    bool m_positionPending = false;
    qint64 m_rowId = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_calculating = false;
    bool m_holdsRecordLock = false;
    qint64 m_lockedRowId = -1;
    std::optional<Row> m_beforeInsert;

    QList<Row> m_page;
    int m_pagePos = 0;
    Direction m_pageDirection = Direction::Forward;
    bool m_pageExhausted = false;
    int m_nextPageSize = 1;
    QElapsedTimer m_pageAge;
    quint64 m_pageGeneration = 0;
    // Values looked up in this table, by result field and keys, served as a read-ahead page
    // is: while nothing was written to the table through the connection, and briefly.
    struct LookedUp {
        QVariant value;
        quint64 generation = 0;
        QElapsedTimer age;
    };
    QHash<QString, LookedUp> m_lookups;
    static constexpr int kLookupsKept = 1000;

    int m_disableCount = 0;
};

} // namespace wg::db
