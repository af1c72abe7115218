#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QObject;

namespace wg::db {
class Connection;
class Table;
} // namespace wg::db

namespace wg {

// A (table, field) pair that must keep a master's key: while it refers to the key,
// the master cannot be erased.
struct KeyReference {
    QString table;
    QString field;
};

// Whether any record of the table holds the trimmed key in the field (false for an
// empty key). Opens the table by itself.
bool IsReferenced(db::Connection& connection, const QString& key, const QString& tableName, const QString& fieldName);

// Points the table object at the named table, filtered by the text when it is not
// empty, and opens it when asked.
void OpenCascadeTable(db::Table& table, db::Connection& connection, const QString& tableName,
                      const QString& filterText, bool open);

// Rewrites the field of every record of a table filtered on the old value: each
// rewritten record leaves the filter, so the first record is taken until none is left.
// A record in edit elsewhere is retried (2 attempts); then db::RuleError names it.
void ReplaceKeyInTable(db::Table& table, const QString& fieldName, const QVariant& newValue);

// Erases the master's current record with its details in one transaction: refused
// with "Item is referenced elsewhere in the database. Unable to erase" while a
// keeping reference exists; any failure rolls back and shows "Record deletion
// failed. Try again later.". True when the records are gone.
bool CascadeDelete(db::Table& master, const QString& keyField, const QList<db::Table*>& details,
                   const QList<KeyReference>& keepers);

using KeyChange = std::function<void(const QString& oldKey, const QString& newKey)>;

// Follows the key of a table's stored records. When a post changes the key of a record
// being edited, cascade(old, new) carries it into the records that keep it inside the post's
// own transaction (the table writes in one), so that the key and every record that keeps it
// change together or not at all; a cascade that throws leaves the record in edit, unstored.
// committed(old, new) runs once the post is stored. A new record never counts.
void FollowKeyChanges(db::Table& table, const QString& keyField, KeyChange cascade, KeyChange committed,
                      const QObject* context);

// A post refused for a key already in use: shows the message, cancels the edit and stops
// quietly; any other failure goes on as it was.
void RefuseDuplicateKeys(db::Table& table, const QString& message, const QObject* context);

} // namespace wg
