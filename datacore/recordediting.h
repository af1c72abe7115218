#pragma once

#include <functional>

class QWidget;

namespace wg::db {
class Table;
}
namespace wg::ui {
class DBNavigator;
}

namespace wg {

class TdmOps;

// The edit commands of one module table as the record dialogs and windows share them: edit
// under a permission with the lock retries and the sticky mark, post, cancel after the
// question, who changed it last; and closing, which keeps what was typed (a post that fails
// keeps the window open) or drops it after the question.
class RecordEditing {
public:
    RecordEditing(TdmOps& ops, db::Table& table);

    // The navigator's edit, post, cancel and who; mayEdit asks for the right (and may refuse
    // with a rule error) before the record is put into edit.
    void wire(ui::DBNavigator& navigator, std::function<bool()> mayEdit);

    void edit(const std::function<bool()>& mayEdit);
    void post();
    // "Cancel changes?" first.
    void cancel();

    // What the window's fields hold is stored and posted; false when the post failed.
    bool keep(QWidget& window);
    // A record being edited is dropped after the question; false when the user keeps it.
    bool drop();

private:
    TdmOps& m_ops;
    db::Table& m_table;
};

} // namespace wg
