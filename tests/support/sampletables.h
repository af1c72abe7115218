/*
 * Creates two sample tables, a flight header and its legs, together with their indexes on a
 * connection. Rows are inserted by plain SQL, so tests can have stored data without going through
 * table objects. The field lists are semicolon-separated text that parseFieldList turns into field
 * definitions, and insertRow reads those definitions back from the stored table to type and
 * convert each value.
 */
#pragma once

#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"

namespace wg::test {

// A flight header and its legs, shaped like the operations tables.
inline QList<db::FieldDef> flightFields()
{
    // Each semicolon-ended entry gives a field name, its type and two numbers.
    return db::parseFieldList(QStringLiteral("Log_No,CHARACTER,15,0;Acft_ID,CHARACTER,12,0;Customer,CHARACTER,25,0;"
                                             "Closed,LOGICAL,1,0;Modified,TIMESTAMP,8,0;ModifiedBy,CHARACTER,25,0;"));
}

inline QList<db::FieldDef> legFields()
{
    return db::parseFieldList(QStringLiteral("Log_No,CHARACTER,15,0;Leg,INTEGER,4,0;From,CHARACTER,5,0;"
                                             "To,CHARACTER,5,0;Dep_Date,DATE,4,0;Out_TS,TIMESTAMP,8,0;"
                                             "Out_Time,TIME,4,0;Hobbs,DOUBLE,8,1;Remarks,MEMO,9,0;"));
}

inline void createFlightTables(db::Connection& c)
{
    db::schema::createTable(c, QStringLiteral("FLIGHT.ADT"), flightFields());
    // A unique primary index on Log_No.
    db::schema::createIndex(c, QStringLiteral("FLIGHT"), db::parseIndexDef(QStringLiteral("PRIMARY,LOG_NO,,[UNIQUE]")));
    // A second index on the expression VAL(LOG_NO).
    db::schema::createIndex(c, QStringLiteral("FLIGHT"), db::parseIndexDef(QStringLiteral("BYVALLOGNO,VAL(LOG_NO),,[]")));
    db::schema::createTable(c, QStringLiteral("FLTLEG.ADT"), legFields());
    // A compound index on Log_No, then Leg.
    db::schema::createIndex(c, QStringLiteral("FLTLEG"), db::parseIndexDef(QStringLiteral("BYLOGLEG,LOG_NO;LEG,,[COMPOUND]")));
    // A plain index on Log_No alone.
    db::schema::createIndex(c, QStringLiteral("FLTLEG"), db::parseIndexDef(QStringLiteral("LOG_NO,LOG_NO,,[]")));
}

// Inserts rows through plain SQL (fields by name, values in application form).
inline void insertRow(db::Connection& c, const QString& table, const QVariantMap& values)
{
    // Columns follow the stored table's field order, not the map's. Names match without regard to
    // case, and map keys that match no field are ignored.
    const QList<db::FieldDef> defs = db::schema::tableFields(c, table);
    QStringList columns, marks;
    QVariantList params;
    for (const db::FieldDef& def : defs) {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key().compare(def.name, Qt::CaseInsensitive) != 0)
                continue;
            columns << db::Dialect::column(def.name);
            // Each placeholder is typed by the value kind of the field, through the connection's
            // dialect.
            marks << c.dialect().typedParam(db::valueKind(def.type));
            // The value is normalized against the field definition and then converted to storage
            // form, so callers pass application values such as a QDate.
            params << db::Dialect::toStorage(def.type, db::Dialect::normalize(def, it.value()));
        }
    }
    c.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(db::Dialect::quoteIdent(db::normalizeTableName(table)), columns.join(QLatin1Char(',')),
                   marks.join(QLatin1Char(','))),
          params);
    // Called after the insert, so the connection records that a write took place.
    c.noteWrite();
}

} // namespace wg::test
