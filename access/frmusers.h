#pragma once

#include <QMainWindow>

class QLineEdit;
class QPushButton;

namespace wg {

class AccessAdmin;
class LoginPrompts;

namespace ui {
class DBGrid;
class DBNavigator;
} // namespace ui

// The access administrator's one window: the users, their pilot numbers and passwords,
// and the rights of the current user in five groups of check boxes.
class TfrmUsers : public QMainWindow {
    Q_OBJECT
public:
    TfrmUsers(AccessAdmin& admin, LoginPrompts& prompts, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildRights();
    void stateChanged();
    void storePassword();

    AccessAdmin& m_admin;
    LoginPrompts& m_prompts;
    ui::DBGrid* m_grid;
    ui::DBNavigator* m_navigator;
    QLineEdit* m_password;
    QPushButton* m_setDefault;
};

} // namespace wg
