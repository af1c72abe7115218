// The table object's reads: keyset pages in its order, the read-ahead page, moves,
// searches and bookmarks.

#include "table.h"

#include "tableparts.h"

namespace wg::db {

using namespace tableparts;

// ---- reading ------------------------------------------------------------------------

QString Table::keyEquals(const FieldDef& def, const QVariant& value, QVariantList& params, QStringList* fixedKeys) const
{
    // Written as the index keys are, so that an index on the field serves the search;
    // a null value matches the empty field.
    const Dialect& dialect = m_connection->dialect();
    // The search is written against the same COALESCE expression the index keys use, so that an
    // index on the field can serve it; with a null stored as the null key, a null value and an
    // empty field compare equal.
    const ValueKind kind = valueKind(def.type);
    const QString key = QStringLiteral("COALESCE(%1, %2)").arg(Dialect::column(def.name), dialect.nullKey(kind));
    // The key is recorded as text, and fetch finds it among m_keySql by exact string equality, so
    // both must be built the same way for a held level to be dropped from the order.
    if (fixedKeys)
        *fixedKeys << key;
    // A value that stores as null is compared with the null key literal and adds no parameter, so
    // params stays in step with the placeholders written.
    const QVariant stored = Dialect::toStorage(def.type, Dialect::normalize(def, value));
    if (stored.isNull())
        return key + QStringLiteral(" = ") + dialect.nullKey(kind);
    params << stored;
    // When the value searched for equals what a null is keyed as, the COALESCE comparison would
    // also match rows whose column is null; the extra IS NOT NULL keeps those out.
    if (dialect.isNullKeyValue(kind, stored))
        return QStringLiteral("(%1 = %2 AND %3 IS NOT NULL)")
            .arg(key, dialect.typedParam(kind), Dialect::column(def.name));
    return key + QStringLiteral(" = ") + dialect.typedParam(kind);
}

QString Table::baseWhere(QVariantList& params, QStringList* fixedKeys) const
{
    QStringList conditions;
    // The filter's text, its parameters and its held keys are appended together, so the parameters
    // stay in the order their placeholders appear in the joined WHERE text.
    if (!m_filterSql.sql.isEmpty()) {
        conditions << m_filterSql.sql;
        params << m_filterSql.params;
        if (fixedKeys)
            *fixedKeys << m_filterSql.fixedKeys;
    }
    if (!m_tagCondition.isEmpty())
        conditions << m_tagCondition;
    // Without an active master record, the condition 1 = 0 makes every read of this detail table
    // return no rows instead of all of them.
    if (m_master) {
        // A master being inserted has no details yet.
        if (!m_master->isActive() || m_master->isEmpty() || m_master->state() == State::Insert) {
            conditions << QStringLiteral("1 = 0");
        } else {
            const QVariantList values = masterValues();
            // Detail fields and master values are paired by position, up to the shorter of the two
            // lists; the name match ignores case, and with several matches the last one is kept.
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

// Column layout of every read: rowid at 0, then one column per field definition, then one per
// order key. Example: 3 fields and 2 keys give values from columns 1 to 3 and keys from columns 4
// and 5.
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
    // The SQL direction is the requested one flipped for a descending order: moving Forward
    // through a descending table reads the rows in DESC order.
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
    // The rowid ends the order as a tie-break, so every row has one exact position and a page can
    // resume right after a given row even when keys repeat.
    QStringList order = m_keySql;
    order << Dialect::rowIdColumn();
    const QString suffix = forward ? QString() : QStringLiteral(" DESC");
    const QString beyond = forward ? QStringLiteral(">") : QStringLiteral("<");

    QList<Row> rows;
    // fixedLevels counts the leading order levels held to one value; the step that calls this may
    // already hold some, and this loop adds further leading keys that the base conditions hold.
    auto readPage = [&](const QStringList& conditions, const QVariantList& params, int count, qsizetype fixedLevels) {
        // Leading keys held to one value are left out of the order: an engine may
        // otherwise sort the whole range instead of reading its index in order (SQLite does).
        QStringList orderBy;
        for (qsizetype i = 0; i < order.size(); ++i) {
            // Example: keys A, B with A held by the filter: i = 0 is skipped and fixedLevels
            // becomes 1, so the order is B, rowid. The rowid level is never dropped, because i
            // must stay below m_keySql.size().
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
        // The run query is finished once read, so the shared connection can run the next
        // statement.
        q.finish();
    };

    // Without a row to start after, the page starts at the first row of the view in the SQL
    // direction.
    if (!after) {
        readPage(baseConditions, baseParams, limit, 0);
    } else {
        // The seek values are the row's keys plus its rowid, one per entry of order.
        QVariantList afterValues = after->keys;
        afterValues << after->rowId;
        // The engine's way of seeking past a key: one read or several, in order.
        for (const SeekStep& seek : m_connection->dialect().seekAfter(order, afterValues, beyond)) {
            // Each further seek reads only the rows still missing, and the steps stop once the
            // page is full.
            if (rows.size() >= limit)
                break;
            readPage(baseConditions + seek.conditions, baseParams + seek.params, limit - int(rows.size()),
                     seek.fixedLevels);
        }
    }

    // Rows are filtered here after reading, so a full raw page may come back short of accepted
    // rows.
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

// Going through fetch, the base conditions, the master link and the record filter all apply: a row
// outside the view gives nullopt even when it exists.
std::optional<Table::Row> Table::fetchByRowId(qint64 rowId)
{
    return firstOf(fetch(Direction::Forward, nullptr, 1, Dialect::rowIdColumn() + QStringLiteral(" = ?"), {rowId}));
}

bool Table::accepts(const Row& row)
{
    // Without a record filter every row is accepted: no derived field need be computed for it.
    if (!events.onFilterRecord)
        return true;
    // The row's values are put into the data slots only for the filter's run; the buffer is
    // restored afterwards on both the normal and the throwing path, so the current record is left
    // untouched.
    const QVariantList saved = m_buffer;
    for (int i = 0; i < m_dataFieldCount; ++i)
        m_buffer[i] = row.values[i];
    bool ok = true;
    try {
        computeDerivedFields();
        // With true as the neutral answer, the first handler answering false decides, so a row
        // passes only if every handler accepts it.
        ok = events.onFilterRecord.first(true, *this);
    } catch (...) {
        m_buffer = saved;
        throw;
    }
    m_buffer = saved;
    return ok;
}

// Only the data slots are copied; the derived fields that follow them are recomputed from those
// values.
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
    // With no record, both bof and eof are true.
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
    // The read-ahead page is reused only if it holds rows, was read in the same direction, no
    // write went through the connection since, and it is younger than the connection's read-ahead
    // time.
    return !m_page.isEmpty() && m_pageDirection == direction
        && m_pageGeneration == m_connection->writeGeneration() && m_pageAge.isValid()
        && m_pageAge.elapsed() < m_connection->readAheadMs();
}

// ---- navigation ---------------------------------------------------------------------

void Table::scrollTo(const std::function<void()>& move)
{
    // The move runs between beforeScroll and afterScroll, so a throwing beforeScroll handler
    // leaves the position as it was.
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
    // A page shorter than its limit means the view has no more rows in that direction, so step can
    // report the end without reading again.
    m_pageExhausted = rows.size() < limit;
    m_pageAge.start();
    m_pageGeneration = m_connection->writeGeneration();
}

void Table::ensurePositioned() const
{
    // Positioning is put off until something reads the position; const accessors then do it
    // through const_cast, so a first read of bof, eof or a value may query the database.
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
    // Reads just one row and makes it a one-row page, so opening a table costs a single-row read;
    // the next step reads a page of 8.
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
    // A pending first positioning is done before moving, so the step starts from the first row.
    ensurePositioned();
    requireActive();
    checkBrowseMode();
    const bool forward = direction == Direction::Forward;
    bool& atEnd = forward ? m_eof : m_bof;
    // Without a current record there is nothing to move from: the end flag is set and no scroll
    // events run.
    if (!m_hasRecord) {
        atEnd = true;
        return;
    }
    std::optional<Row> target;
    const bool usable = pageUsable(direction);
    // The next row comes from the page while it has one; a usable page that is exhausted leaves
    // target empty, and the move reports the end with no read.
    if (usable && m_pagePos + 1 < m_page.size()) {
        target = m_page[++m_pagePos];
    } else if (!(usable && m_pageExhausted)) {
        // Consecutive moves in one direction read ever larger pages.
        if (m_pageDirection != direction)
            m_nextPageSize = 8;
        // Page sizes in one direction grow 8, 32, 128, 512, 2048, then stay at 4096; a change of
        // direction starts again at 8. The new page is read from just after the current row.
        const int limit = m_nextPageSize;
        startPage(direction, fetch(direction, &m_current, limit), limit);
        m_nextPageSize = qMin(limit * 4, kMaxPageSize);
        target = firstOf(m_page);
    }
    // At the end the current record stays as it was, only the end flag is set and no scroll events
    // run.
    if (!target) {
        atEnd = true;
        return;
    }
    // beforeScroll runs after the target row is read but before it becomes current.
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
    // With a record filter the count cannot come from SQL: every row is read in full pages and
    // counted after filtering, until a page comes back short.
    if (m_filtered && events.onFilterRecord) {
        int count = 0;
        const Row* after = nullptr;
        QList<Row> page;
        do {
            page = fetch(Direction::Forward, after, kMaxPageSize);
            count += int(page.size());
            after = page.isEmpty() ? nullptr : &page.back();
        } while (page.size() == kMaxPageSize);
        // A record being inserted is not yet stored, so it is added to the count by hand.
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
    // The page is dropped so the next move reads fresh rows rather than ones read before the
    // refresh.
    invalidatePage();
    if (!m_hasRecord) {
        // With no record the view is repositioned from the start inside scrollTo, so scroll events
        // run; otherwise the record is reread and no scroll events run.
        scrollTo([this] {
            positionFirst();
            notifyView();
        });
        return;
    }
    const Row anchor = m_current;
    // The row is reread by rowid through the view, so a record deleted or no longer matching the
    // filter comes back as nullopt.
    const std::optional<Row> again = fetchByRowId(anchor.rowId);
    if (again)
        moveTo(again);
    else
        resyncAround(anchor);
    notifyView(); // any record shown may have changed, not only the current one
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
        // Only stored data fields can appear in the SQL condition.
        if (f->kind() != Field::Kind::Data)
            throw DbError(ErrorCode::General, QStringLiteral("Cannot locate on field %1").arg(f->name()));
        const QVariant stored = Dialect::toStorage(f->type(), Dialect::normalize(f->definition(), values.value(i)));
        const bool text = valueKind(f->type()) == ValueKind::Text;
        // A null, a value that is not text, or a search with neither option gets the same exact
        // key comparison as findKey.
        if (stored.isNull() || !(text && (options.partialKey || options.caseInsensitive))) {
            conditions << keyEquals(f->definition(), values.value(i), params);
            continue;
        }
        QString column = Dialect::column(f->name());
        QString param = dialect.typedParam(valueKind(f->type()));
        // A partial key compares only as many leading characters as the value has: "BOS" gives
        // SUBSTR(column, 1, 3) = ?. Case-insensitive wraps both sides in the dialect's upper-case
        // function.
        if (options.partialKey)
            column = QStringLiteral("SUBSTR(%1, 1, %2)").arg(column).arg(stored.toString().size());
        if (options.caseInsensitive) {
            column = dialect.upper(column);
            param = dialect.upper(param);
        }
        conditions << column + QStringLiteral(" = ") + param;
        params << stored;
    }
    return moveToFirstWhere(conditions.join(QStringLiteral(" AND ")), params);
}

bool Table::moveToFirstWhere(const QString& condition, const QVariantList& params)
{
    const std::optional<Row> row = firstOf(fetch(Direction::Forward, nullptr, 1, condition, params));
    // When nothing matches, the method returns false before scrollTo: the current record stays and
    // no scroll events run.
    if (!row)
        return false;
    scrollTo([&] {
        invalidatePage();
        moveTo(row);
    });
    return true;
}

// Builds one row-value comparison over the leading key segments. Example: keys A, B, C with values
// x, y and op >= give (A, B) >= (p, p), so fewer values than segments compare a prefix of the key.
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
    return moveToFirstWhere(keyComparison(values, QStringLiteral("="), params), params);
}

void Table::findNearest(const QVariantList& values)
{
    requireActive();
    checkBrowseMode();
    QVariantList params;
    // Forward reads of a descending order go from high to low, so <= there finds the first row at
    // or past the value in view order, as >= does for an ascending one.
    const QString condition = keyComparison(values, m_descending ? QStringLiteral("<=") : QStringLiteral(">="), params);
    std::optional<Row> row = firstOf(fetch(Direction::Forward, nullptr, 1, condition, params));
    // With no row at or past the value the last row of the view is taken; with an empty view the
    // record is cleared, and the scroll events still run.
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
        // A missing, null or blank key (only spaces counts as blank) returns an invalid value
        // without any query.
        if (!key.isValid() || key.isNull() || key.toString().trimmed().isEmpty())
            return QVariant(); // an empty key looks up nothing
        conditions << keyEquals(field(keyFields[i])->definition(), key, params);
    }
    Field* result = field(resultField);
    if (result->kind() != Field::Kind::Data)
        throw DbError(ErrorCode::General,
                      QStringLiteral("%1.%2 is not stored: it cannot be looked up").arg(m_sqlName, resultField));
    // The same few aircraft and pilots are looked up for every record a posting touches.
    QString cacheKey = resultField + joinAnd(conditions);
    for (const QVariant& p : std::as_const(params))
        cacheKey += QChar(0x1f) + p.toString();
    // A cached answer is used only if no write to this table went through the connection since it
    // was read and it is younger than the read-ahead time.
    const quint64 generation = m_connection->lastWriteTo(m_sqlName);
    if (const auto it = m_lookups.constFind(cacheKey); it != m_lookups.constEnd() && it->generation == generation
        && it->age.elapsed() < m_connection->readAheadMs())
        return it->value;
    QSqlQuery& q = m_connection->run(QStringLiteral("SELECT %1 FROM %2%3 LIMIT 1")
                                         .arg(m_connection->dialect().selectColumn(result->definition()),
                                              Dialect::quoteIdent(m_sqlName), joinAnd(conditions)),
                                     params);
    QVariant value;
    if (q.next())
        value = Dialect::fromStorage(result->type(), q.value(0));
    q.finish();
    // When the cache is full it is emptied as a whole rather than losing one entry.
    if (m_lookups.size() >= kLookupsKept)
        m_lookups.clear();
    LookedUp& kept = m_lookups[cacheKey];
    kept.value = value;
    kept.generation = generation;
    kept.age.start();
    return value;
}

bool Table::bookmarkValid(const Bookmark& bookmark)
{
    // The bookmarked row must still be in the view: a row that is filtered out or deleted counts
    // as invalid.
    return isActive() && bookmark.isValid() && fetchByRowId(bookmark.rowId).has_value();
}

void Table::gotoBookmark(const Bookmark& bookmark)
{
    requireActive();
    checkBrowseMode();
    const std::optional<Row> row = bookmark.isValid() ? fetchByRowId(bookmark.rowId) : std::nullopt;
    // Throws before scrollTo, so a stale bookmark leaves the position unchanged and runs no scroll
    // events.
    if (!row)
        throw DbError(ErrorCode::General, QStringLiteral("Record not found"));
    scrollTo([&] {
        invalidatePage();
        moveTo(row);
    });
}

} // namespace wg::db
