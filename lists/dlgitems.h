#pragma once

#include "itemlistrules.h"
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

// One dialog for every small code list: maintaining it (insert, edit, erase; shipped
// entries are locked) or picking several of its items into a comma-separated selection.
// The list's rules are ItemListRules; this is the window over them.
class TdlgItems : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgItems(TdmOps& ops, ItemKind kind, bool selecting, bool allowEdit, const QString& items, QWidget* parent = nullptr);
    ~TdlgItems() override;

    // The selection as comma text; read after OK.
    QString itemString() const;
    db::Table& table() const { return m_rules->table(); }
    ItemListRules& rules() const { return *m_rules; }
    ui::DBGrid* grid() const { return m_grid; }

    // The commands of the buttons and the navigator.
    void selectCurrent();
    void repeatSelected(int row);
    void removeSelected();
    void clearSelection();
    void insertItem();
    void editItem();
    void deleteItem();
    void postItem();
    void cancelItem();

    void CloseForIdle() override { reject(); }
    void done(int result) override;

private:
    void showSelection(int current);
    void updateSelectionButtons();
    void paintState();

    TdmOps& m_ops;
    bool m_selecting;
    std::unique_ptr<ItemListRules> m_rules;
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
