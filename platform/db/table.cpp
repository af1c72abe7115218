#include "table.h"

#include "schema.h"
#include "session.h"

namespace wg::db {

namespace {
constexpr int kMaxPageSize = 4096;

template <typename Row>
std::optional<Row> firstOf(const QList<Row>& rows)
{
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.front());
}

QString joinAnd(const QStringList& conditions)
{
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QStringList splitFieldList(const QString& text)
{
    QStringList names;
    for (const QString& n : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    return names;
}
} // namespace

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

void Table::requireActive() const
{
    if (m_state == State::Inactive)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 is not open").arg(m_tableName));
}

void Table::setConnection(Connection* connection)
{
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
    const QString indexName = m_indexName;
    const QString indexFieldNames = m_indexFieldNames;
    const QString filterText = m_filter;
    const bool filtered = m_filtered;
    if (isActive())
        checkBrowseMode();
    change();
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
        prepareQueries();
        throw;
    }
    reposition ? keepCurrentRecord() : first();
    Q_EMIT viewChanged();
}

void Table::setIndexName(const QString& tag)
{
    changeView([&] {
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
    if (m_filtered != filtered)
        changeView([&] { m_filtered = filtered; }, false);
}

void Table::setMaster(Table* master, const QString& masterFields, const QString& detailFields)
{
    disconnect(m_masterLink);
    m_master = master;
    m_masterFields = splitFieldList(masterFields);
    m_detailFields = detailFields.isEmpty() ? m_masterFields : splitFieldList(detailFields);
    if (m_master) {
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
    first();
}

QVariantList Table::masterValues() const
{
    QVariantList values;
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
    if (isActive())
        return;
    if (!m_connection)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 has no connection").arg(m_tableName));
    if (events.beforeOpen)
        events.beforeOpen(*this);
    m_sqlName = normalizeTableName(m_tableName);
    m_defs = schema::definition(*m_connection, m_sqlName).fields;
    bindFields();
    prepareQueries();
    m_connection->acquireTable(m_sqlName, m_exclusive);
    m_connection->attach(this);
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
    releaseRecordLock();
    m_connection->releaseTable(m_sqlName, m_exclusive);
    m_connection->detach(this);
    m_state = State::Inactive;
    m_modified = false;
    m_beforeInsert.reset();
    clearCurrent();
    invalidatePage();
    notifyState();
    notifyData(nullptr);
    if (events.afterClose)
        events.afterClose(*this);
}

void Table::copyViewTo(Table& other) const
{
    other.close();
    other.setConnection(m_connection);
    other.setTableName(m_tableName);
    if (!m_indexName.isEmpty())
        other.setIndexName(m_indexName);
    else
        other.setIndexFieldNames(m_indexFieldNames);
    other.setFilter(m_filter);
    other.setFiltered(m_filtered);
    other.setMaster(m_master, m_masterFields.join(QLatin1Char(';')), m_detailFields.join(QLatin1Char(';')));
    for (const auto& f : m_fields) {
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
            other.field(f->name())->setDisplayFormat(f->displayFormat());
        }
    }
    other.events.onCalcFields.copyFrom(events.onCalcFields);
    other.events.onFilterRecord.copyFrom(events.onFilterRecord);
}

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
    m_dataFieldCount = int(m_defs.size());
    for (auto& f : previous) {
        if (f && f->kind() != Field::Kind::Data) {
            f->m_slot = int(m_fields.size());
            m_fields.push_back(std::move(f));
        }
    }
    m_buffer = QVariantList(qsizetype(m_fields.size()));
}

void Table::prepareQueries()
{
    const Dialect& dialect = m_connection->dialect();
    const ExpressionTranslator translator(dialect, m_defs, Session::dateFormat());

    QStringList segments;
    m_descending = false;
    m_tagCondition.clear();
    if (!m_indexName.isEmpty()) {
        const IndexDef* tag = nullptr;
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

    m_filterSql = SqlExpr{};
    if (m_filtered && !m_filter.trimmed().isEmpty())
        m_filterSql = translator.condition(m_filter);

    QStringList select{Dialect::rowIdColumn()};
    for (const FieldDef& f : m_defs)
        select << dialect.selectColumn(f);
    for (int i = 0; i < m_keySql.size(); ++i) {
        const ValueKind k = m_keyKinds[i];
        const bool asText = dialect.backend() == Backend::PostgreSQL
            && (k == ValueKind::Date || k == ValueKind::Time || k == ValueKind::Timestamp);
        select << (asText ? QStringLiteral("CAST(%1 AS TEXT)").arg(m_keySql[i]) : m_keySql[i]);
    }
    m_selectList = select.join(QStringLiteral(", "));
    invalidatePage();
}

// ---- reading ------------------------------------------------------------------------

QString Table::keyEquals(const FieldDef& def, const QVariant& value, QVariantList& params, QStringList* fixedKeys) const
{
    // Written as the index keys are, so that an index on the field serves the search;
    // a null value matches the empty field.
    const Dialect& dialect = m_connection->dialect();
    const ValueKind kind = valueKind(def.type);
    const QString key = QStringLiteral("COALESCE(%1, %2)").arg(Dialect::column(def.name), dialect.nullKey(kind));
    if (fixedKeys)
        *fixedKeys << key;
    const QVariant stored = Dialect::toStorage(def.type, Dialect::normalize(def, value));
    if (stored.isNull())
        return key + QStringLiteral(" = ") + dialect.nullKey(kind);
    params << stored;
    if (dialect.isNullKeyValue(kind, stored))
        return QStringLiteral("(%1 = %2 AND %3 IS NOT NULL)")
            .arg(key, dialect.typedParam(kind), Dialect::column(def.name));
    return key + QStringLiteral(" = ") + dialect.typedParam(kind);
}

QString Table::baseWhere(QVariantList& params, QStringList* fixedKeys) const
{
    QStringList conditions;
    if (!m_filterSql.sql.isEmpty()) {
        conditions << m_filterSql.sql;
        params << m_filterSql.params;
        if (fixedKeys)
            *fixedKeys << m_filterSql.fixedKeys;
    }
    if (!m_tagCondition.isEmpty())
        conditions << m_tagCondition;
    if (m_master) {
        // A master being inserted has no details yet.
        if (!m_master->isActive() || m_master->isEmpty() || m_master->state() == State::Insert) {
            conditions << QStringLiteral("1 = 0");
        } else {
            const QVariantList values = masterValues();
            for (int i = 0; i < m_detailFields.size() && i < values.size(); ++i) {
                const FieldDef* def = nullptr;
                for (const FieldDef& f : m_defs)
                    if (f.name.compare(m_detailFields[i], Qt::CaseInsensitive) == 0)
                        def = &f;
                if (!def)
                    throw DbError(ErrorCode::General, QStringLiteral("Detail field %1 not found").arg(m_detailFields[i]));
                conditions << keyEquals(*def, values[i], params, fixedKeys);
            }
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

void Table::readRowInto(QSqlQuery& query, Row& row) const
{
    row.rowId = query.value(0).toLongLong();
    row.values.resize(m_defs.size());
    for (int i = 0; i < m_defs.size(); ++i)
        row.values[i] = Dialect::fromStorage(m_defs[i].type, query.value(1 + i));
    row.keys.resize(m_keySql.size());
    const int keyBase = 1 + int(m_defs.size());
    for (int i = 0; i < m_keySql.size(); ++i)
        row.keys[i] = query.value(keyBase + i);
}

QList<Table::Row> Table::fetch(Direction direction, const Row* after, int limit, const QString& extraWhere,
                               const QVariantList& extraParams)
{
    const bool forward = (direction == Direction::Forward) != m_descending;
    QVariantList baseParams;
    QStringList baseConditions;
    QStringList baseFixed;
    const QString base = baseWhere(baseParams, &baseFixed);
    if (!base.isEmpty())
        baseConditions << base;
    if (!extraWhere.isEmpty()) {
        baseConditions << extraWhere;
        baseParams << extraParams;
    }
    QStringList order = m_keySql;
    order << Dialect::rowIdColumn();
    const QString suffix = forward ? QString() : QStringLiteral(" DESC");
    const QString beyond = forward ? QStringLiteral(">") : QStringLiteral("<");

    QList<Row> rows;
    auto readPage = [&](const QStringList& conditions, const QVariantList& params, int count, qsizetype fixedLevels) {
        // Leading keys held to one value are left out of the order: SQLite would
        // otherwise sort the whole range instead of reading its index in order.
        QStringList orderBy;
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (i == fixedLevels && i < m_keySql.size() && baseFixed.contains(order[i])) {
                ++fixedLevels;
                continue;
            }
            if (i >= fixedLevels)
                orderBy << order[i] + suffix;
        }
        const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5")
                                .arg(m_selectList, Dialect::quoteIdent(m_sqlName), joinAnd(conditions),
                                     orderBy.join(QStringLiteral(", ")))
                                .arg(count);
        QSqlQuery& q = m_connection->run(sql, params);
        rows.reserve(rows.size() + count);
        while (q.next()) {
            Row row;
            readRowInto(q, row);
            rows.append(std::move(row));
        }
        q.finish();
    };

    if (!after) {
        readPage(baseConditions, baseParams, limit, 0);
    } else {
        QVariantList afterValues = after->keys;
        afterValues << after->rowId;
        if (m_connection->backend() == Backend::PostgreSQL) {
            // PostgreSQL seeks an index on a row value of its key expressions.
            QStringList marks;
            for (int i = 0; i < order.size(); ++i)
                marks << QStringLiteral("?");
            readPage(baseConditions + QStringList{QStringLiteral("(%1) %2 (%3)").arg(order.join(QStringLiteral(", ")), beyond,
                                                                                    marks.join(QStringLiteral(", ")))},
                     baseParams + afterValues, limit, 0);
        } else {
            // SQLite seeks expression keys only by equalities and one range: read the
            // rows after the key level by level, the deepest level first.
            for (qsizetype level = order.size() - 1; level >= 0 && rows.size() < limit; --level) {
                QStringList conditions = baseConditions;
                QVariantList params = baseParams;
                for (qsizetype i = 0; i < level; ++i) {
                    conditions << order[i] + QStringLiteral(" = ?");
                    params << afterValues[i];
                }
                conditions << QStringLiteral("%1 %2 ?").arg(order[level], beyond);
                params << afterValues[level];
                readPage(conditions, params, limit - int(rows.size()), level);
            }
        }
    }

    if (m_filtered && events.onFilterRecord) {
        QList<Row> accepted;
        for (const Row& r : rows)
            if (accepts(r))
                accepted.append(r);
        // Rows turned down here do not count against the page: read on until enough
        // pass or the table ends.
        if (accepted.size() < limit && rows.size() == limit && !rows.isEmpty()) {
            const Row last = rows.back();
            accepted << fetch(direction, &last, limit, extraWhere, extraParams);
            while (accepted.size() > limit)
                accepted.removeLast();
        }
        return accepted;
    }
    return rows;
}

std::optional<Table::Row> Table::fetchByRowId(qint64 rowId)
{
    return firstOf(fetch(Direction::Forward, nullptr, 1, Dialect::rowIdColumn() + QStringLiteral(" = ?"), {rowId}));
}

bool Table::accepts(const Row& row)
{
    const QVariantList saved = m_buffer;
    for (int i = 0; i < m_dataFieldCount; ++i)
        m_buffer[i] = row.values[i];
    bool ok = true;
    try {
        computeDerivedFields();
        ok = events.onFilterRecord.first(true, *this);
    } catch (...) {
        m_buffer = saved;
        throw;
    }
    m_buffer = saved;
    return ok;
}

void Table::setCurrent(const Row& row)
{
    m_positionPending = false;
    m_current = row;
    m_rowId = row.rowId;
    m_hasRecord = true;
    for (int i = 0; i < m_dataFieldCount; ++i)
        m_buffer[i] = row.values[i];
    computeDerivedFields();
}

void Table::clearCurrent()
{
    m_positionPending = false;
    m_current = Row{};
    m_rowId = -1;
    m_hasRecord = false;
    m_bof = true;
    m_eof = true;
    for (auto& v : m_buffer)
        v = QVariant();
}

void Table::moveTo(const std::optional<Row>& row)
{
    if (row) {
        setCurrent(*row);
        m_bof = false;
        m_eof = false;
    } else {
        clearCurrent();
    }
}

bool Table::pageUsable(Direction direction) const
{
    return !m_page.isEmpty() && m_pageDirection == direction
        && m_pageGeneration == m_connection->writeGeneration() && m_pageAge.isValid()
        && m_pageAge.elapsed() < m_connection->readAheadMs();
}

void Table::computeDerivedFields()
{
    bool hasDerived = false;
    for (int i = m_dataFieldCount; i < int(m_fields.size()); ++i) {
        Field& f = *m_fields[i];
        hasDerived = true;
        if (f.kind() == Field::Kind::Lookup) {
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

// ---- navigation ---------------------------------------------------------------------

void Table::scrollTo(const std::function<void()>& move)
{
    requireActive();
    checkBrowseMode();
    if (events.beforeScroll)
        events.beforeScroll(*this);
    move();
    notifyData(nullptr);
    if (events.afterScroll)
        events.afterScroll(*this);
}

void Table::startPage(Direction direction, const QList<Row>& rows, int limit)
{
    m_page = rows;
    m_pagePos = 0;
    m_pageDirection = direction;
    m_pageExhausted = rows.size() < limit;
    m_pageAge.start();
    m_pageGeneration = m_connection->writeGeneration();
}

void Table::ensurePositioned() const
{
    if (m_positionPending)
        const_cast<Table*>(this)->positionFirst();
}

bool Table::bof() const
{
    ensurePositioned();
    return m_bof;
}

bool Table::eof() const
{
    ensurePositioned();
    return m_eof;
}

bool Table::isEmpty() const
{
    ensurePositioned();
    return !m_hasRecord && m_state != State::Insert;
}

Bookmark Table::bookmark() const
{
    ensurePositioned();
    return Bookmark{m_hasRecord ? m_rowId : -1};
}

QVariant Table::slotValue(int slot) const
{
    ensurePositioned();
    return m_buffer.value(slot);
}

void Table::positionFirst()
{
    m_positionPending = false;
    const QList<Row> rows = fetch(Direction::Forward, nullptr, 1);
    moveTo(firstOf(rows));
    startPage(Direction::Forward, rows, 1);
    m_nextPageSize = 8;
    m_bof = true;
    m_eof = rows.isEmpty();
}

void Table::first()
{
    scrollTo([this] { positionFirst(); });
}

void Table::last()
{
    scrollTo([this] {
        const QList<Row> rows = fetch(Direction::Backward, nullptr, 1);
        moveTo(firstOf(rows));
        startPage(Direction::Backward, rows, 1);
        m_nextPageSize = 8;
        m_eof = true;
        m_bof = rows.isEmpty();
    });
}

void Table::step(Direction direction)
{
    ensurePositioned();
    requireActive();
    checkBrowseMode();
    const bool forward = direction == Direction::Forward;
    bool& atEnd = forward ? m_eof : m_bof;
    if (!m_hasRecord) {
        atEnd = true;
        return;
    }
    std::optional<Row> target;
    const bool usable = pageUsable(direction);
    if (usable && m_pagePos + 1 < m_page.size()) {
        target = m_page[++m_pagePos];
    } else if (!(usable && m_pageExhausted)) {
        // Consecutive moves in one direction read ever larger pages.
        if (m_pageDirection != direction)
            m_nextPageSize = 8;
        const int limit = m_nextPageSize;
        startPage(direction, fetch(direction, &m_current, limit), limit);
        m_nextPageSize = qMin(limit * 4, kMaxPageSize);
        target = firstOf(m_page);
    }
    if (!target) {
        atEnd = true;
        return;
    }
    if (events.beforeScroll)
        events.beforeScroll(*this);
    setCurrent(*target);
    m_bof = false;
    m_eof = false;
    notifyData(nullptr);
    if (events.afterScroll)
        events.afterScroll(*this);
}

void Table::next() { step(Direction::Forward); }

void Table::prior() { step(Direction::Backward); }

int Table::recordCount()
{
    requireActive();
    if (m_filtered && events.onFilterRecord) {
        int count = 0;
        const Row* after = nullptr;
        QList<Row> page;
        do {
            page = fetch(Direction::Forward, after, kMaxPageSize);
            count += int(page.size());
            after = page.isEmpty() ? nullptr : &page.back();
        } while (page.size() == kMaxPageSize);
        return count + (m_state == State::Insert ? 1 : 0);
    }
    QVariantList params;
    const QString base = baseWhere(params);
    QSqlQuery& q = m_connection->run(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                                         .arg(Dialect::quoteIdent(m_sqlName),
                                              base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base),
                                     params);
    const int count = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return count + (m_state == State::Insert ? 1 : 0);
}

void Table::refresh()
{
    ensurePositioned();
    requireActive();
    checkBrowseMode();
    invalidatePage();
    if (!m_hasRecord) {
        first();
        return;
    }
    const Row anchor = m_current;
    const std::optional<Row> again = fetchByRowId(anchor.rowId);
    if (again)
        moveTo(again);
    else
        resyncAround(anchor);
    notifyData(nullptr);
}

void Table::resyncAround(const Row& anchor)
{
    // The record left the view (deleted or no longer matching): its successor takes
    // its place, else its predecessor.
    std::optional<Row> row = firstOf(fetch(Direction::Forward, &anchor, 1));
    if (!row)
        row = firstOf(fetch(Direction::Backward, &anchor, 1));
    moveTo(row);
}

bool Table::locate(const QStringList& fieldNames, const QVariantList& values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    QStringList conditions;
    QVariantList params;
    const Dialect& dialect = m_connection->dialect();
    for (int i = 0; i < fieldNames.size(); ++i) {
        Field* f = field(fieldNames[i]);
        if (f->kind() != Field::Kind::Data)
            throw DbError(ErrorCode::General, QStringLiteral("Cannot locate on field %1").arg(f->name()));
        const QVariant stored = Dialect::toStorage(f->type(), Dialect::normalize(f->definition(), values.value(i)));
        const bool text = valueKind(f->type()) == ValueKind::Text;
        if (stored.isNull() || !(text && (options.partialKey || options.caseInsensitive))) {
            conditions << keyEquals(f->definition(), values.value(i), params);
            continue;
        }
        QString column = Dialect::column(f->name());
        QString param = dialect.typedParam(valueKind(f->type()));
        if (options.partialKey)
            column = QStringLiteral("SUBSTR(%1, 1, %2)").arg(column).arg(stored.toString().size());
        if (options.caseInsensitive) {
            column = dialect.upper(column);
            param = dialect.upper(param);
        }
        conditions << column + QStringLiteral(" = ") + param;
        params << stored;
    }
    const std::optional<Row> row =
        firstOf(fetch(Direction::Forward, nullptr, 1, conditions.join(QStringLiteral(" AND ")), params));
    if (!row)
        return false;
    scrollTo([&] {
        invalidatePage();
        moveTo(row);
    });
    return true;
}

QString Table::keyComparison(const QVariantList& values, const QString& op, QVariantList& params) const
{
    if (values.size() > m_keySql.size())
        throw DbError(ErrorCode::General, QStringLiteral("More key values than index segments"));
    QStringList keys;
    QStringList marks;
    for (int i = 0; i < values.size(); ++i) {
        keys << m_keySql[i];
        const QVariant stored = Dialect::toStorage(m_keyKinds[i], values[i]);
        if (stored.isNull()) {
            marks << m_connection->dialect().nullKey(m_keyKinds[i]);
        } else {
            marks << m_connection->dialect().typedParam(m_keyKinds[i]);
            params << stored;
        }
    }
    return QStringLiteral("(%1) %2 (%3)").arg(keys.join(QStringLiteral(", ")), op, marks.join(QStringLiteral(", ")));
}

bool Table::findKey(const QVariantList& values)
{
    requireActive();
    checkBrowseMode();
    QVariantList params;
    const QString condition = keyComparison(values, QStringLiteral("="), params);
    const std::optional<Row> row = firstOf(fetch(Direction::Forward, nullptr, 1, condition, params));
    if (!row)
        return false;
    scrollTo([&] {
        invalidatePage();
        moveTo(row);
    });
    return true;
}

void Table::findNearest(const QVariantList& values)
{
    requireActive();
    checkBrowseMode();
    QVariantList params;
    const QString condition = keyComparison(values, m_descending ? QStringLiteral("<=") : QStringLiteral(">="), params);
    std::optional<Row> row = firstOf(fetch(Direction::Forward, nullptr, 1, condition, params));
    if (!row)
        row = firstOf(fetch(Direction::Backward, nullptr, 1));
    scrollTo([&] {
        invalidatePage();
        moveTo(row);
    });
}

QVariant Table::lookup(const QStringList& keyFields, const QVariantList& keyValues, const QString& resultField)
{
    requireActive();
    QStringList conditions;
    QVariantList params;
    for (int i = 0; i < keyFields.size(); ++i) {
        const QVariant key = keyValues.value(i);
        if (!key.isValid() || key.isNull() || key.toString().trimmed().isEmpty())
            return QVariant(); // an empty key looks up nothing
        conditions << keyEquals(field(keyFields[i])->definition(), key, params);
    }
    Field* result = field(resultField);
    QSqlQuery& q = m_connection->run(QStringLiteral("SELECT %1 FROM %2%3 LIMIT 1")
                                         .arg(m_connection->dialect().selectColumn(result->definition()),
                                              Dialect::quoteIdent(m_sqlName), joinAnd(conditions)),
                                     params);
    QVariant value;
    if (q.next())
        value = Dialect::fromStorage(result->type(), q.value(0));
    q.finish();
    return value;
}

bool Table::bookmarkValid(const Bookmark& bookmark)
{
    return isActive() && bookmark.isValid() && fetchByRowId(bookmark.rowId).has_value();
}

void Table::gotoBookmark(const Bookmark& bookmark)
{
    requireActive();
    checkBrowseMode();
    const std::optional<Row> row = bookmark.isValid() ? fetchByRowId(bookmark.rowId) : std::nullopt;
    if (!row)
        throw DbError(ErrorCode::General, QStringLiteral("Record not found"));
    scrollTo([&] {
        invalidatePage();
        moveTo(row);
    });
}

// ---- editing ------------------------------------------------------------------------

void Table::checkBrowseMode()
{
    requireActive();
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void Table::edit()
{
    ensurePositioned();
    requireActive();
    if (isEditing())
        return;
    if (m_readOnly)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 is read-only").arg(m_sqlName));
    if (!m_hasRecord)
        throw DbError(ErrorCode::General, QStringLiteral("Cannot edit: the table is empty"));
    if (events.beforeEdit)
        events.beforeEdit(*this);
    lockCurrentRecord();
    try {
        // Edits start from the engine's copy, never from what was read earlier.
        const std::optional<Row> fresh = fetchByRowId(m_rowId);
        if (!fresh)
            throw DbError(ErrorCode::General, QStringLiteral("The record was deleted by another user"));
        setCurrent(*fresh);
    } catch (...) {
        releaseRecordLock();
        throw;
    }
    m_original = m_buffer;
    m_modified = false;
    m_state = State::Edit;
    notifyState();
    notifyData(nullptr);
    if (events.afterEdit)
        events.afterEdit(*this);
}

void Table::insert()
{
    ensurePositioned();
    requireActive();
    if (m_readOnly)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 is read-only").arg(m_sqlName));
    checkBrowseMode();
    if (events.beforeInsert)
        events.beforeInsert(*this);
    m_beforeInsert = m_hasRecord ? std::optional<Row>(m_current) : std::nullopt;
    m_original = m_buffer;
    for (auto& v : m_buffer)
        v = QVariant();
    m_state = State::Insert;
    m_modified = false;
    if (m_master && m_master->isActive() && !m_master->isEmpty()) {
        const QVariantList values = masterValues();
        for (int i = 0; i < m_detailFields.size() && i < values.size(); ++i) {
            Field* f = field(m_detailFields[i]);
            m_buffer[f->m_slot] = f->normalized(values[i]);
        }
    }
    try {
        if (events.onNewRecord)
            events.onNewRecord(*this);
        computeDerivedFields();
    } catch (...) {
        cancel();
        throw;
    }
    notifyState();
    notifyData(nullptr);
    if (events.afterInsert)
        events.afterInsert(*this);
}

void Table::writeRecord()
{
    const Dialect& dialect = m_connection->dialect();
    QVariantList params;
    if (m_state == State::Insert) {
        QStringList columns;
        QStringList values;
        std::optional<Transaction> numbering;
        QList<const FieldDef*> givenNumbers;
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const FieldDef& def = m_defs[i];
            columns << Dialect::column(def.name);
            values << dialect.typedParam(valueKind(def.type));
            if (def.type == FieldType::AutoInc && m_buffer[i].isNull()) {
                // An outer transaction is left alone: a refused insert must not doom it.
                if (!numbering && dialect.numbersInWriteTransaction() && !m_connection->inTransaction())
                    numbering.emplace(*m_connection);
                params << dialect.nextAutoInc(*m_connection, m_sqlName, def);
                continue;
            }
            if (def.type == FieldType::AutoInc)
                givenNumbers << &def;
            params << Dialect::toStorage(def.type, m_buffer[i]);
        }
        QSqlQuery& q = m_connection->run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                             .arg(Dialect::quoteIdent(m_sqlName), columns.join(QStringLiteral(", ")),
                                                  values.join(QStringLiteral(", ")), Dialect::rowIdColumn()),
                                         params);
        m_rowId = q.next() ? q.value(0).toLongLong() : -1;
        q.finish();
        for (const FieldDef* def : givenNumbers)
            dialect.syncAutoInc(*m_connection, m_sqlName, *def);
        if (numbering)
            numbering->commit();
    } else {
        // Only the fields changed here are written: another table object of this
        // connection may have changed others of the same record meanwhile.
        QStringList sets;
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const FieldDef& def = m_defs[i];
            if (m_buffer[i] == m_original.value(i))
                continue;
            sets << Dialect::column(def.name) + QStringLiteral(" = ") + dialect.typedParam(valueKind(def.type));
            params << Dialect::toStorage(def.type, m_buffer[i]);
        }
        if (sets.isEmpty())
            return;
        params << m_rowId;
        QSqlQuery& q = m_connection->run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                             .arg(Dialect::quoteIdent(m_sqlName), sets.join(QStringLiteral(", ")),
                                                  Dialect::rowIdColumn()),
                                         params);
        const int affected = q.numRowsAffected();
        q.finish();
        if (affected == 0)
            throw DbError(ErrorCode::General, QStringLiteral("The record was deleted by another user"));
    }
    m_connection->noteWrite();
}

void Table::post()
{
    requireActive();
    if (!isEditing())
        return;
    if (events.beforePost)
        events.beforePost(*this);
    for (;;) {
        try {
            writeRecord();
            break;
        } catch (const DbError& error) {
            const PostErrorAction action = events.onPostError.first(PostErrorAction::Fail, *this, error);
            if (action == PostErrorAction::Retry && isEditing())
                continue;
            if (action == PostErrorAction::Abort)
                throw SilentAbort();
            throw;
        }
    }
    releaseRecordLock();
    const bool wasInsert = m_state == State::Insert;
    m_state = State::Browse;
    m_modified = false;
    invalidatePage();
    const std::optional<Row> row = fetchByRowId(m_rowId);
    const std::optional<Row> anchor = wasInsert ? m_beforeInsert : std::optional<Row>(m_current);
    m_beforeInsert.reset();
    if (row)
        moveTo(row);
    else if (anchor)
        resyncAround(*anchor); // the record left this view: its neighbour shows
    else
        positionFirst();
    notifyState();
    notifyData(nullptr);
    if (events.afterPost)
        events.afterPost(*this);
}

void Table::cancel()
{
    requireActive();
    if (!isEditing())
        return;
    if (events.beforeCancel)
        events.beforeCancel(*this);
    const bool wasInsert = m_state == State::Insert;
    releaseRecordLock();
    m_state = State::Browse;
    m_modified = false;
    if (wasInsert) {
        const std::optional<Row> back = m_beforeInsert ? fetchByRowId(m_beforeInsert->rowId) : std::nullopt;
        m_beforeInsert.reset();
        if (back)
            moveTo(back);
        else
            positionFirst();
    } else {
        m_buffer = m_original;
    }
    notifyState();
    notifyData(nullptr);
    if (events.afterCancel)
        events.afterCancel(*this);
}

void Table::deleteRecord()
{
    ensurePositioned();
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_readOnly)
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 is read-only").arg(m_sqlName));
    if (!m_hasRecord)
        throw DbError(ErrorCode::General, QStringLiteral("Cannot delete: the table is empty"));
    if (events.beforeDelete)
        events.beforeDelete(*this);
    if (events.beforeScroll)
        events.beforeScroll(*this);
    const bool lockedHere = !m_holdsRecordLock;
    if (lockedHere)
        lockCurrentRecord();
    try {
        m_connection->run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Dialect::quoteIdent(m_sqlName), Dialect::rowIdColumn()),
                          {m_rowId});
    } catch (...) {
        // An edit keeps its own lock; only the one taken for the delete goes.
        if (lockedHere)
            releaseRecordLock();
        throw;
    }
    m_connection->noteWrite();
    releaseRecordLock();
    const Row anchor = m_current;
    m_state = State::Browse;
    m_modified = false;
    invalidatePage();
    resyncAround(anchor);
    notifyState();
    notifyData(nullptr);
    if (events.afterDelete)
        events.afterDelete(*this);
    if (events.afterScroll)
        events.afterScroll(*this);
}

void Table::lockCurrentRecord()
{
    if (!m_connection->tryLockRecord(m_sqlName, m_rowId))
        throw DbError(ErrorCode::RecordLocked, QStringLiteral("The record is locked by another user"));
    m_holdsRecordLock = true;
    m_lockedRowId = m_rowId;
}

void Table::releaseRecordLock()
{
    if (m_holdsRecordLock) {
        m_connection->unlockRecord(m_sqlName, m_lockedRowId);
        m_holdsRecordLock = false;
    }
}

// ---- fields -------------------------------------------------------------------------

Field* Table::findField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Table::field(const QString& name)
{
    if (Field* f = findField(name))
        return f;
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
    f->m_readOnly = true;
    return f;
}

void Table::setSlotValue(Field& field, const QVariant& value)
{
    m_buffer[field.m_slot] = value;
    if (field.kind() != Field::Kind::Data)
        return;
    m_modified = true;
    if (field.onChange)
        field.onChange(field);
    computeDerivedFields();
    notifyData(&field);
}

void Table::enableControls()
{
    if (m_disableCount > 0 && --m_disableCount == 0) {
        Q_EMIT stateChanged();
        Q_EMIT dataChanged(nullptr);
    }
}

void Table::notifyState()
{
    if (m_disableCount == 0)
        Q_EMIT stateChanged();
}

void Table::notifyData(Field* field)
{
    if (m_disableCount == 0)
        Q_EMIT dataChanged(field);
}

} // namespace wg::db
