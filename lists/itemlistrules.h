#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// The list kinds, as the main menu's items pass them.
enum class ItemKind { Categories = 0, Classes = 1, Types = 2, Airports = 3, Actions = 4, Gama = 5, Delays = 6,
                      Customers = 7, PayTypes = 8 };

// One column of a list as its window shows it.
struct ItemColumn {
    QString field;
    QString caption;
    int width = 0;
    bool rightAligned = false;
    bool readOnly = false;
};

// The rules of one small code list, without its window: the list's table on the module's
// connection with its caption, order and key; the lists right every change needs; shipped
// (locked) entries that refuse edit and erase; inserts admitted only through insertItem;
// the customer ID, asked for, trimmed, upper-cased and unique; the sticky edit of the
// lists edited record after record; and the selection a picker builds from the keys.
class ItemListRules : public QObject {
    Q_OBJECT
public:
    // Opens the kind's table.
    ItemListRules(TdmOps& ops, ItemKind kind, QObject* parent = nullptr);
    ~ItemListRules() override;

    ItemKind kind() const { return m_kind; }
    QString caption() const;
    QString tableName() const;
    QString indexName() const;
    // What a pick adds to the selection; none for customers and payment types.
    QString keyField() const;
    QList<ItemColumn> columns() const;
    // The GAMA index, customers and payment types stay in edit from record to record.
    bool editsRecordAfterRecord() const;
    db::Table& table() const { return *m_table; }
    static bool isLocked(const db::Table& record);

    // Maintaining. Each needs the lists right, told when missing. insertItem adds a blank
    // entry in insert; for customers it asks for the ID first, posts the customer and
    // opens it for editing (a blank ID adds nothing). False when nothing changed state.
    bool insertItem();
    bool editItem();
    bool deleteItem();
    void postItem();
    // Asks "Cancel changes?" first.
    bool cancelItem();
    // Closing: the sticky mark goes and a pending edit is posted. False while the record
    // stays in edit (a refused post, told).
    bool finish();

    // Picking: the selection as comma text, in and out; order kept, repeats allowed.
    QString itemString() const { return m_selection.join(QLatin1Char(',')); }
    void setItemString(const QString& items);
    const QStringList& selection() const { return m_selection; }
    // Appends the current entry's key; false for lists without a key or without entries.
    bool selectCurrent();
    void repeatSelected(int row);
    // Removes those rows of the selection; answers the row to select next, near the first
    // removed one (-1 when nothing is left).
    int removeSelected(const QList<int>& rows);
    void clearSelection() { m_selection.clear(); }

private:
    TdmOps& m_ops;
    ItemKind m_kind;
    std::unique_ptr<db::Table> m_table;
    QStringList m_selection;
};

} // namespace wg
