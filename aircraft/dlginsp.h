#pragma once

#include "platform/ui/idleclose.h"

#include <QAnyStringView>
#include <QDate>
#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

namespace wg::db {
class DataSource;
class Field;
class Table;
} // namespace wg::db
namespace wg::ui {
class DBEdit;
class DBNavigator;
} // namespace wg::ui

namespace wg {

class InspectionRules;
class TdlgMoveComp;
class TdmOps;

// "Aircraft Component Record" / "Aircraft Inspection Record": the module's current
// maintenance item in full. Records the action or inspection done, brings an inspection's
// system times up to the aircraft's, duplicates and moves items, and writes the item's
// history into its notes while the times are changed by hand.
class TdlgInsp : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgInsp(TdmOps& ops, InspectionRules& rules, QWidget* parent = nullptr);
    ~TdlgInsp() override;

    // "Record Action" / "Record Inspection": last action today at the current totals.
    void recordDone();
    // "Synchronize": the item's totals from the aircraft's totals of its system.
    void synchronize();
    // The navigator's commands: a new item (of the kind the aircraft window lists), erase,
    // edit, post and cancel.
    void newItem();
    void deleteItem();
    void editItem();
    void postItem();
    void cancelItem();
    // "Duplicate": a new item with this one's definition.
    void duplicateItem();
    // "Move": this component to another aircraft.
    void moveComponent();

    bool showsComponent() const { return m_component; }
    // While true the five time fields are open and write no history.
    bool timesUnlocked() const { return m_timesUnlocked; }
    ui::DBEdit* edit(QAnyStringView field) const;
    ui::DBNavigator* navigator() const { return m_navigator; }

    void CloseForIdle() override;
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The times as they were when the user entered one of them: the history's "from".
    struct Before {
        double compHrs = 0;
        int compCyc = 0;
        QDate inspDate;
        double inspHrs = 0;
        int inspCyc = 0;
    };

    void installHandlers();
    void giveHandlersBack();
    void totalHoursChanged(db::Field& field);
    void totalCyclesChanged(db::Field& field);
    void lastDateChanged(db::Field& field);
    void lastHoursChanged(db::Field& field);
    void lastCyclesChanged(db::Field& field);
    void captureBefore();
    void setTimesUnlocked(bool unlocked);
    // The system times into the item, without asking for the right (a new item takes them).
    void takeSystemTimes();
    void cancelAndClose();
    bool postPending();
    void closeDown();
    void updateState();
    void paintDue();

    TdmOps& m_ops;
    InspectionRules& m_rules;
    db::Table& m_items;
    db::DataSource* m_source;
    db::Table* m_actions = nullptr;
    db::Table* m_gama = nullptr;
    bool m_component = false;
    bool m_timesUnlocked = false;
    bool m_recording = false;
    bool m_synchronising = false;
    bool m_closed = false;
    Before m_before;
    std::array<std::function<void(db::Field&)>, 5> m_givenHandlers;
    bool m_handlersInstalled = false;
    QList<ui::DBEdit*> m_timeEdits;
    ui::DBNavigator* m_navigator = nullptr;
    QPushButton* m_record = nullptr;
    QPushButton* m_sync = nullptr;
    QPushButton* m_move = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_cancel = nullptr;
    QPointer<TdlgMoveComp> m_moveDialog;
};

} // namespace wg
