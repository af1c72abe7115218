#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace wg::db {
class DataSource;
class Table;
} // namespace wg::db
namespace wg::ui {
class DBGrid;
class DBNavigator;
class IncrementalSearch;
} // namespace wg::ui

namespace wg {

class TdmOps;

// The list kinds, as the main menu's items pass them.
enum class ItemKind { Categories = 0, Classes = 1, Types = 2, Airports = 3, Actions = 4, Gama = 5, Delays = 6,
                      Customers = 7, PayTypes = 8 };

// One dialog for every small code list: maintaining it (insert, edit, erase; shipped
// entries are locked) or picking several of its items into a comma-separated selection.
class TdlgItems : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgItems(TdmOps& ops, ItemKind kind, bool selecting, bool allowEdit, const QString& items, QWidget* parent = nullptr);
    ~TdlgItems() override;

    // The selection as comma text; read after OK.
    QString itemString() const;
    db::Table& table() const { return *m_table; }
    ui::DBGrid* grid() const { return m_grid; }

    // The commands of the buttons and the navigator.
    void selectCurrent();
    void repeatSelected(int row);
    void removeSelected();
    void clearSelection();
    void insertItem();
    void appendAllowed();
    void editItem();
    void deleteItem();
    void postItem();
    void cancelItem();

    void CloseForIdle() override { reject(); }
    void done(int result) override;

private:
    QString keyField() const;
    void updateSelectionButtons();
    void paintState();

    TdmOps& m_ops;
    ItemKind m_kind;
    bool m_selecting;
    bool m_allowEdit;
    bool m_insertAllowed = false;
    std::unique_ptr<db::Table> m_table;
    db::DataSource* m_source = nullptr;
    ui::DBGrid* m_grid = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
    ui::IncrementalSearch* m_search = nullptr;
    QComboBox* m_searchOrder = nullptr;
    QListWidget* m_selected = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace wg
