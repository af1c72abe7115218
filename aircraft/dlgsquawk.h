#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace wg::db {
class DataSource;
class Table;
} // namespace wg::db
namespace wg::ui {
class DBNavigator;
}

namespace wg {

class RecordEditing;
class TdmOps;

// "Squawk Record": one squawk of the table it is given, the aircraft's squawk log, the
// flight's squawks (flight mode) or a read-only history; its MEL category, interval and
// deadline, the problem and its correction.
class TdlgSquawk : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgSquawk(TdmOps& ops, QWidget* parent = nullptr);
    ~TdlgSquawk() override;

    // Once, before showing: the table, whether nothing may change, the tail number, and how
    // the caller adds a squawk (after the dialog checked the right).
    void Initialize(db::Table& table, bool readOnly, const QString& tailNumber, std::function<void()> insert);

    bool flightMode() const { return m_flightMode; }
    // The navigator's own commands; edit, post and cancel are the shared ones.
    void insertSquawk();
    void deleteSquawk();

    ui::DBNavigator* navigator() const { return m_navigator; }

    // Inactivity keeps what was typed; Cancel (and Esc) asks and drops it.
    void CloseForIdle() override { accept(); }
    void reject() override;
    void done(int result) override;

private:
    void refuseWhenReadOnly() const;
    // Edit: not in a read-only list, nor a flight's squawk once posted, and with the right.
    bool mayEdit() const;
    bool posted() const;
    void followState();

    TdmOps& m_ops;
    db::Table* m_table = nullptr;
    db::DataSource* m_source = nullptr;
    bool m_flightMode = false;
    bool m_readOnly = false;
    std::function<void()> m_insert;
    QLabel* m_number = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
    QPushButton* m_cancel = nullptr;
    std::unique_ptr<RecordEditing> m_editing;
};

} // namespace wg
