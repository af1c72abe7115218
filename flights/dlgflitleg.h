#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QKeyEvent;
class QMimeData;
class QLabel;
class QPushButton;

namespace wg::ui {
class DBEdit;
class DBNavigator;
class TIniOut;
} // namespace wg::ui

namespace wg {

struct FlightWindowRules;
class MissingAirport;
class TdlgFltDuty;
class TdmOps;

// The leg editor: one leg of the current flight in full (times, crew and what each logged,
// counters, fuel, weight and balance, per diem), edited in place; the module computes.
class TdlgFlitLeg : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgFlitLeg(TdmOps& ops, const FlightWindowRules& rules, QWidget* parent = nullptr);
    ~TdlgFlitLeg() override;

    // The captain's hours, counts and approaches into every other filled seat, zeros left alone.
    void duplicateCaptain();
    // The crew of this leg onto every later leg of the flight; all or nothing.
    void copyCrewToLaterLegs();

    // The settings keys (section dlgFlitLeg) of the fields a user may hide, with their controls.
    static QList<std::pair<QString, QString>> optionalFields();

    // Each crew member's own duty times on this leg.
    void openDuty();

    void CloseForIdle() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A label whose Ctrl+double-click shows or hides the named controls.
    QLabel* togglingLabel(const QString& text, QWidget* parent, const QStringList& controls);
    void updateCaption();
    void updateState();
    // Ctrl and a press on a crew value (or the block or flight time) drags it; a crew field of
    // the same kind (decimal, whole number, text) takes it.
    bool startValueDrag(ui::DBEdit& edit);
    bool acceptsValue(ui::DBEdit& edit, const QMimeData* data) const;
    void dropValue(ui::DBEdit& edit, const QMimeData* data);
    // Keypad + and - step the starting Hobbs; Ctrl and + take the last leg's ending reading.
    bool hobbsStartKey(ui::DBEdit& edit, QKeyEvent* key);

    TdmOps& m_ops;
    const FlightWindowRules& m_rules;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_copyCrew = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
    ui::TIniOut* m_settings = nullptr;
    bool m_inserting = false;
    QPointer<TdlgFltDuty> m_duty;
    std::unique_ptr<MissingAirport> m_missingAirport;
};

} // namespace wg
