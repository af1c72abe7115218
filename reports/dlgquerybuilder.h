#pragma once

#include "customtemplate.h"
#include "datadictionary.h"
#include "platform/ui/idleclose.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace wg {

// "Query Builder": the tables of a custom report (joined as the dictionary says), the
// fields it prints, its search fields and its order, shown by their friendly names; the SQL
// page shows the query's text, which a user who knows SQL may type instead.
class TdlgQueryBuilder : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgQueryBuilder(const QueryDesign& design, const DataDictionary& dictionary, QWidget* parent = nullptr);

    const QueryDesign& design() const { return m_design; }
    QTabWidget* pages() const { return m_pages; }

    // The table of the dictionary list (by its friendly name) added to the query.
    void addTable(const QString& friendlyName);
    void removeTable(const QString& alias);
    // Ticks or clears a field of a table of the query as a printed column.
    void setColumn(const QString& alias, const QString& field, bool printed);
    void addCriterion(const QString& alias, const QString& field);
    void addSort(const QString& alias, const QString& field, bool descending);
    // The typed SQL replaces the built query; empty goes back to the built one.
    void setTypedSql(const QString& sql);

    void accept() override;
    void CloseForIdle() override { reject(); }

private:
    QWidget* buildTablesPage();
    QWidget* buildFieldsPage();
    QWidget* buildSearchPage();
    QWidget* buildSortPage();
    QWidget* buildSqlPage();
    // The pages as the design now is; the field tree is left alone while it tells of a tick.
    void showDesign(bool fieldTree = true);
    void showFieldTree();
    void readSearchRows();
    // A drop-down of the query's fields, each holding its "alias.field".
    QComboBox* fieldChoiceBox(QWidget* page, const char* name);

    QueryDesign m_design;
    const DataDictionary& m_dictionary;
    QTabWidget* m_pages;
    QListWidget* m_available = nullptr;
    QListWidget* m_chosen = nullptr;
    QTreeWidget* m_fields = nullptr;
    QTableWidget* m_search = nullptr;
    QListWidget* m_sort = nullptr;
    QPlainTextEdit* m_sql = nullptr;
    QCheckBox* m_typed = nullptr;
    bool m_showing = false;
};

} // namespace wg
