// The table object's state: its connection, order, filter and master link, opening
// and closing, and its fields.

#include "table.h"

#include "schema.h"
#include "session.h"
#include "tableparts.h"

#include <exception>

namespace wg::db {

using namespace tableparts;

Table::Table(QObject* parent)
    : QObject(parent)
{
}

Table::Table(Connection* connection, const QString& tableName, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_tableName(tableName)
{
}

// Handlers are dropped before closing, so no user event runs on an object being destroyed; any
// error from close is swallowed because a destructor must not throw.
Table::~Table()
{
    if (m_state != State::Inactive) {
        try {
            events = TableEvents{};
            close();
        } catch (...) {
        }
    }
}

// Only Inactive counts as closed; Browse, Edit and Insert all pass.
void Table::requireActive() const
{
    if (m_state == State::Inactive)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 is not open").arg(m_tableName));
}

void Table::setConnection(Connection* connection)
{
    // Connection, name and exclusive use change only while closed, because open() derives the SQL
    // name, the fields, the queries and the table lock from them.
    if (isActive())
        throw DbError(ErrorCode::General, QStringLiteral("Cannot change the connection of an open table"));
    m_connection = connection;
}

void Table::setTableName(const QString& name)
{
    if (isActive())
        throw DbError(ErrorCode::General, QStringLiteral("Cannot change the name of an open table"));
    m_tableName = name;
}

void Table::setExclusive(bool exclusive)
{
    if (isActive())
        throw DbError(ErrorCode::General, QStringLiteral("Cannot change exclusive use of an open table"));
    m_exclusive = exclusive;
}

// ---- order, filter, master ---------------------------------------------------------

void Table::changeView(const std::function<void()>& change, bool reposition)
{
    // Saved so that a change the translator refuses can be rolled back.
    const QString indexName = m_indexName;
    const QString indexFieldNames = m_indexFieldNames;
    const QString filterText = m_filter;
    const bool filtered = m_filtered;
    // A pending edit is posted or cancelled before the view changes, as a move would do.
    if (isActive())
        checkBrowseMode();
    change();
    // On a closed table the change is only stored; open() compiles it.
    if (!isActive())
        return;
    try {
        prepareQueries();
    } catch (...) {
        // A bad order or filter is refused and the view stays as it was.
        m_indexName = indexName;
        m_indexFieldNames = indexFieldNames;
        m_filter = filterText;
        m_filtered = filtered;
        // The restored settings are compiled again so the compiled key and filter match them, and
        // then the original error is rethrown.
        prepareQueries();
        throw;
    }
    // A new order keeps the current record, while a new filter starts over at the first record.
    reposition ? keepCurrentRecord() : first();
    Q_EMIT viewChanged();
}

void Table::setIndexName(const QString& tag)
{
    changeView([&] {
        // A tag and a field list exclude each other; setting one clears the other.
        m_indexName = tag;
        m_indexFieldNames.clear();
    }, true);
}

void Table::setIndexFieldNames(const QString& fields)
{
    changeView([&] {
        m_indexFieldNames = fields;
        m_indexName.clear();
    }, true);
}

void Table::keepCurrentRecord()
{
    // Nothing has been read since opening, so there is no record to keep; the first read positions
    // the table.
    if (m_positionPending)
        return;
    // The same record stays current under the new order.
    const std::optional<Row> row = m_hasRecord ? fetchByRowId(m_rowId) : std::nullopt;
    if (row)
        moveTo(row);
    else
        positionFirst();
    notifyData(nullptr);
}

void Table::setFilter(const QString& filterText)
{
    changeView([&] { m_filter = filterText; }, false);
}

void Table::setFiltered(bool filtered)
{
    // Only a real change goes through changeView, so setting the same value does not post an edit
    // or move to the first record.
    if (m_filtered != filtered)
        changeView([&] { m_filtered = filtered; }, false);
}

void Table::setMaster(Table* master, const QString& masterFields, const QString& detailFields)
{
    disconnect(m_masterLink);
    m_master = master;
    m_masterFields = splitFieldList(masterFields);
    // With no detail fields given, the detail fields carry the same names as the master fields.
    m_detailFields = detailFields.isEmpty() ? m_masterFields : splitFieldList(detailFields);
    if (m_master) {
        // Only whole-record changes of the master (field nullptr) count, and not while it is in
        // Edit, so typing in a master field does not requery the details.
        m_masterLink = connect(m_master, &Table::dataChanged, this, [this](Field* field) {
            if (!field && isActive() && m_master->state() != State::Edit)
                masterChanged();
        });
    }
    if (isActive())
        masterChanged();
}

void Table::masterChanged()
{
    checkBrowseMode();
    invalidatePage();
    // Another master record, or one being inserted: another set of records shows.
    scrollTo([this] {
        positionFirst();
        notifyView();
    });
}

QVariantList Table::masterValues() const
{
    QVariantList values;
    // Values come in the order of m_masterFields, which matches m_detailFields by position; a name
    // the master lacks throws.
    for (const QString& name : m_masterFields) {
        const Field* f = m_master->findField(name);
        if (!f)
            throw DbError(ErrorCode::General, QStringLiteral("Master field %1 not found").arg(name));
        values << f->value();
    }
    return values;
}

// ---- open and close -----------------------------------------------------------------

void Table::open()
{
    // Opening an open table does nothing.
    if (isActive())
        return;
    if (!m_connection)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 has no connection").arg(m_tableName));
    // Runs before the name or schema is read, so the handler may still change the table name,
    // connection or order.
    if (events.beforeOpen)
        events.beforeOpen(*this);
    m_sqlName = normalizeTableName(m_tableName);
    m_defs = schema::definition(*m_connection, m_sqlName).fields;
    // Fields are bound and queries compiled before the table is acquired, so a bad declared field
    // or order fails without holding the table and with the state still Inactive.
    bindFields();
    prepareQueries();
    m_connection->acquireTable(m_sqlName, m_exclusive);
    m_connection->attach(this);
    // Browse with no record read yet: m_positionPending defers the first read until something asks
    // for a record.
    m_state = State::Browse;
    clearCurrent();
    m_positionPending = true;
    notifyState();
    notifyData(nullptr);
    if (events.afterOpen)
        events.afterOpen(*this);
    if (events.afterScroll)
        events.afterScroll(*this);
}

void Table::close()
{
    if (!isActive())
        return;
    if (events.beforeClose)
        events.beforeClose(*this);
    // The record lock is released while the table is still attached to its connection.
    releaseRecordLock();
    // Closed and detached whatever the release says, so the connection never keeps a
    // table object that may be gone when it goes itself.
    m_connection->detach(this);
    m_state = State::Inactive;
    m_modified = false;
    m_beforeInsert.reset();
    clearCurrent();
    invalidatePage();
    // A failed table release is held back until the state and signals show a closed table, then
    // rethrown; afterClose runs only when the release succeeded.
    std::exception_ptr releaseFailed;
    try {
        m_connection->releaseTable(m_sqlName, m_exclusive);
    } catch (...) {
        releaseFailed = std::current_exception();
    }
    notifyState();
    notifyData(nullptr);
    if (releaseFailed)
        std::rethrow_exception(releaseFailed);
    if (events.afterClose)
        events.afterClose(*this);
}

void Table::copyViewTo(Table& other) const
{
    // The setters throw on an open table, so the other object is closed first; while it is closed,
    // the order and filter setters only store their values.
    other.close();
    other.setConnection(m_connection);
    other.setTableName(m_tableName);
    // A tag is preferred over a field list, as only one of them is set at a time.
    if (!m_indexName.isEmpty())
        other.setIndexName(m_indexName);
    else
        other.setIndexFieldNames(m_indexFieldNames);
    other.setFilter(m_filter);
    other.setFiltered(m_filtered);
    other.setMaster(m_master, m_masterFields.join(QLatin1Char(';')), m_detailFields.join(QLatin1Char(';')));
    for (const auto& f : m_fields) {
        // Calculated and lookup fields are recreated; lookup settings are copied directly rather
        // than split again from text.
        if (f->kind() == Field::Kind::Calculated) {
            other.addCalculatedField(f->name(), f->type(), f->size())->setDisplayFormat(f->displayFormat());
        } else if (f->kind() == Field::Kind::Lookup) {
            Field* copy = other.addCalculatedField(f->name(), f->type(), f->size());
            copy->m_kind = Field::Kind::Lookup;
            copy->m_lookupKeys = f->m_lookupKeys;
            copy->m_lookupTable = f->m_lookupTable;
            copy->m_lookupTableKeys = f->m_lookupTableKeys;
            copy->m_lookupResult = f->m_lookupResult;
            copy->m_readOnly = true;
            copy->setDisplayFormat(f->displayFormat());
        } else {
            // A data field is declared on the closed copy through field(), so it is checked and
            // bound when the copy opens.
            other.field(f->name())->setDisplayFormat(f->displayFormat());
        }
    }
    // Only the calc and filter handlers are copied; the copy's other events stay as they were.
    other.events.onCalcFields.copyFrom(events.onCalcFields);
    other.events.onFilterRecord.copyFrom(events.onFilterRecord);
}

// Unlike close, this runs no events, releases no lock and asks the connection nothing; clearing
// m_connection makes a later open throw until a connection is set.
void Table::connectionGone()
{
    m_holdsRecordLock = false;
    m_state = State::Inactive;
    m_modified = false;
    m_beforeInsert.reset();
    clearCurrent();
    invalidatePage();
    m_connection = nullptr;
    notifyState();
    notifyData(nullptr);
}

void Table::bindFields()
{
    auto inTable = [this](const QString& name) {
        for (const FieldDef& def : m_defs)
            if (def.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Fields named through field() while closed must exist in the table, in any letter case, or
    // opening fails before anything changes.
    for (const auto& f : m_fields)
        if (f->kind() == Field::Kind::Data && f->m_declared && !inTable(f->name()))
            throw DbError(ErrorCode::General, QStringLiteral("Field %1 not found in table %2").arg(f->name(), m_sqlName));

    // Field objects that exist already keep their identity, handlers and settings.
    std::vector<std::unique_ptr<Field>> previous = std::move(m_fields);
    m_fields.clear();
    auto take = [&previous](const QString& name) -> std::unique_ptr<Field> {
        for (auto& f : previous)
            if (f && f->kind() == Field::Kind::Data && f->name().compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };
    for (int i = 0; i < m_defs.size(); ++i) {
        std::unique_ptr<Field> f = take(m_defs[i].name);
        if (f) {
            f->m_def = m_defs[i];
            f->m_slot = i;
        } else {
            f.reset(new Field(this, m_defs[i], Field::Kind::Data, i));
        }
        m_fields.push_back(std::move(f));
    }
    // Marks where derived fields start in m_fields and in the buffer.
    m_dataFieldCount = int(m_defs.size());
    // Calculated and lookup fields follow the data fields, renumbered in their old order.
    for (auto& f : previous) {
        if (f && f->kind() != Field::Kind::Data) {
            f->m_slot = int(m_fields.size());
            m_fields.push_back(std::move(f));
        }
    }
    // A fresh buffer of null values, one per slot.
    m_buffer = QVariantList(qsizetype(m_fields.size()));
}

void Table::prepareQueries()
{
    const Dialect& dialect = m_connection->dialect();
    const QString dateFormat = Session::dateFormat();
    const ExpressionTranslator translator(dialect, m_defs, dateFormat);

    // Opening a table object is frequent: its order is compiled once per connection.
    const QString orderKey = QStringList{m_sqlName, m_indexName.toUpper(), m_indexFieldNames, dateFormat}.join(QChar(0x1f));
    if (const CompiledOrder* known = m_connection->knownOrder(orderKey)) {
        m_keySql = known->keySql;
        m_keyKinds = known->keyKinds;
        m_descending = known->descending;
        m_tagCondition = known->tagCondition;
        m_selectList = known->selectList;
    } else {
        QStringList segments;
        m_descending = false;
        m_tagCondition.clear();
        if (!m_indexName.isEmpty()) {
            const IndexDef* tag = nullptr;
            // If several tags match in letter case, the last one wins.
            for (const IndexDef& def : schema::definition(*m_connection, m_sqlName).indexes)
                if (def.tag.compare(m_indexName, Qt::CaseInsensitive) == 0)
                    tag = &def;
            if (!tag)
                throw DbError(ErrorCode::General,
                              QStringLiteral("Index tag %1 not found in table %2").arg(m_indexName, m_sqlName));
            segments = keySegments(tag->expression);
            m_descending = tag->isDescending();
            if (!tag->condition.trimmed().isEmpty())
                m_tagCondition = translator.inlineCondition(tag->condition).sql;
        } else {
            segments = splitFieldList(m_indexFieldNames);
        }
        m_keySql.clear();
        m_keyKinds.clear();
        for (const QString& s : segments) {
            const SqlExpr key = translator.keySegment(s);
            m_keySql << key.sql;
            m_keyKinds << key.kind;
        }

        // A fetched row carries its row id, each data column, then each order key in readable
        // form, giving both its values and its keys.
        QStringList select{Dialect::rowIdColumn()};
        for (const FieldDef& f : m_defs)
            select << dialect.selectColumn(f);
        for (int i = 0; i < m_keySql.size(); ++i)
            select << dialect.readable(m_keySql[i], m_keyKinds[i]);
        m_selectList = select.join(QStringLiteral(", "));
        m_connection->rememberOrder(orderKey, CompiledOrder{m_keySql, m_keyKinds, m_descending, m_tagCondition, m_selectList});
    }

    // The filter is not cached: it is compiled on every call, and only when filtering is on and
    // the text is not blank.
    m_filterSql = SqlExpr{};
    if (m_filtered && !m_filter.trimmed().isEmpty())
        m_filterSql = translator.condition(m_filter);
    // Rows read ahead under the old order or filter no longer apply.
    invalidatePage();
}

void Table::computeDerivedFields(const Field* changed)
{
    bool hasDerived = false;
    for (int i = m_dataFieldCount; i < int(m_fields.size()); ++i) {
        Field& f = *m_fields[i];
        hasDerived = true;
        if (f.kind() == Field::Kind::Lookup) {
            // After a change of one field, only lookups whose key list names it are looked up
            // again; calculated fields are always reset to null for the handler to fill.
            if (changed && !f.m_lookupKeys.contains(changed->name(), Qt::CaseInsensitive))
                continue; // its key is as it was
            // A lookup table that is not open shows nothing rather than failing the read.
            const bool ready = f.m_lookupTable && f.m_lookupTable->isActive() && (m_hasRecord || m_state == State::Insert);
            QVariantList keys;
            if (ready)
                for (const QString& k : f.m_lookupKeys)
                    keys << field(k)->value();
            m_buffer[f.m_slot] = ready ? f.m_lookupTable->lookup(f.m_lookupTableKeys, keys, f.m_lookupResult) : QVariant();
        } else if (f.kind() == Field::Kind::Calculated) {
            m_buffer[f.m_slot] = QVariant();
        }
    }
    // m_calculating is true only while onCalcFields runs, and is reset even when the handler
    // throws.
    if (hasDerived && events.onCalcFields) {
        m_calculating = true;
        try {
            events.onCalcFields(*this);
        } catch (...) {
            m_calculating = false;
            throw;
        }
        m_calculating = false;
    }
}

// ---- fields -------------------------------------------------------------------------

Field* Table::findField(const QString& name) const
{
    // Returns the first match in slot order, data fields before derived ones, in any letter case.
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Table::field(const QString& name)
{
    if (Field* f = findField(name))
        return f;
    // Unknown names throw on an open table; on a closed one a data field with only a name is
    // declared, and bindFields checks it against the table at open.
    if (isActive())
        throw DbError(ErrorCode::General, QStringLiteral("Field %1 not found in table %2").arg(name, m_sqlName));
    FieldDef def;
    def.name = name;
    std::unique_ptr<Field> declared(new Field(this, def, Field::Kind::Data, int(m_fields.size())));
    declared->m_declared = true;
    m_fields.push_back(std::move(declared));
    m_buffer.resize(qsizetype(m_fields.size()));
    return m_fields.back().get();
}

Field* Table::addCalculatedField(const QString& name, FieldType type, int size)
{
    if (isActive())
        throw DbError(ErrorCode::General, QStringLiteral("Add calculated fields before opening the table"));
    FieldDef def{name, type, size, 0};
    // The slot is the current count; bindFields renumbers derived fields at open.
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, def, Field::Kind::Calculated, int(m_fields.size()))));
    m_buffer.resize(qsizetype(m_fields.size()));
    return m_fields.back().get();
}

Field* Table::addLookupField(const QString& name, FieldType type, int size, const QString& keyFields, Table* lookupTable,
                             const QString& lookupKeyFields, const QString& resultField)
{
    Field* f = addCalculatedField(name, type, size);
    f->m_kind = Field::Kind::Lookup;
    f->m_lookupKeys = splitFieldList(keyFields);
    f->m_lookupTable = lookupTable;
    f->m_lookupTableKeys = splitFieldList(lookupKeyFields);
    f->m_lookupResult = resultField;
    // A lookup field starts as a calculated field and is switched, and its value is always
    // read-only.
    f->m_readOnly = true;
    return f;
}

void Table::setSlotValue(Field& field, const QVariant& value)
{
    // A calculated or lookup value is only stored: no modified flag, no onChange, no recompute and
    // no signal, so values set from onCalcFields do not start another calculation.
    m_buffer[field.m_slot] = value;
    if (field.kind() != Field::Kind::Data)
        return;
    m_modified = true;
    if (field.onChange)
        field.onChange(field);
    // Only lookups keyed by this field are refreshed, then calculated fields through onCalcFields.
    computeDerivedFields(&field);
    notifyData(&field);
}

void Table::enableControls()
{
    // Calls nest: signals resume only when the last disable is undone, with one stateChanged and a
    // whole-record dataChanged making up for those held back; an enable at zero does nothing.
    if (m_disableCount > 0 && --m_disableCount == 0) {
        Q_EMIT stateChanged();
        Q_EMIT dataChanged(nullptr);
    }
}

void Table::notifyState()
{
    // Held back while controls are disabled; enableControls sends the catch-up signals.
    if (m_disableCount == 0)
        Q_EMIT stateChanged();
}

void Table::notifyData(Field* field)
{
    if (m_disableCount == 0)
        Q_EMIT dataChanged(field);
}

void Table::notifyView()
{
    if (m_disableCount == 0)
        Q_EMIT viewChanged();
}

} // namespace wg::db
