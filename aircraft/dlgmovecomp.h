#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>

namespace wg::db {
class Table;
}
namespace wg::ui {
class DBLookupCombo;
}

namespace wg {

class TdmOps;

// "Move Component": the module's current component given to another aircraft. The item
// is held in edit from the start; closing (other than by Cancel) writes the move into its
// history and posts it, so that it leaves this aircraft's list with its times and notes.
class TdlgMoveComp : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    explicit TdlgMoveComp(TdmOps& ops, QWidget* parent = nullptr);
    ~TdlgMoveComp() override;

    // Returns at once, rejected, when the component could not be put into edit.
    int exec() override;
    // The aircraft list, bound to the component's aircraft.
    ui::DBLookupCombo* aircraftList() const { return m_list; }

    void CloseForIdle() override;
    void done(int result) override;
    // "Cancel": the move is dropped after the question.
    void reject() override;

private:
    bool finishMove();

    TdmOps& m_ops;
    db::Table& m_items;
    db::Table* m_aircraft = nullptr;
    ui::DBLookupCombo* m_list = nullptr;
    QString m_fromAcftNo;
    QString m_fromTail;
    bool m_held = false;
};

} // namespace wg
