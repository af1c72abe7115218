#pragma once

#include "platform/ui/idleclose.h"

#include <QAnyStringView>
#include <QDialog>

namespace wg::ui {
class DBEdit;
class DBNavigator;
} // namespace wg::ui

namespace wg {

class AirportRules;
class TdmOps;

// "Airport": one airport of the module's airport table, its place, zone, coordinates
// and per diem factors. Accepted means the airport (a new one too) was kept.
class TdlgArpt : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgArpt(TdmOps& ops, AirportRules& rules, QWidget* parent = nullptr);
    ~TdlgArpt() override;

    // The edit bound to that field.
    ui::DBEdit* edit(QAnyStringView field) const;
    // Inactivity posts what it can and closes without a question.
    void CloseForIdle() override;
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool finishEdit();

    TdmOps& m_ops;
    AirportRules& m_rules;
    ui::DBNavigator* m_navigator = nullptr;
};

} // namespace wg
