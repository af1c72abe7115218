#pragma once

#include "problemreport.h"
#include "platform/ui/idleclose.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;

namespace wg::ui {
class TIniOut;
}

namespace wg {

class TdlgSMTP;
class TdmOps;

// "Problem Report": the user describes a fault with his workstation and network, then prints
// the report or sends it by e-mail to the support desk with its data file attached.
class TdlgProblem : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    explicit TdlgProblem(TdmOps& ops, QWidget* parent = nullptr);

    ProblemReport report() const;
    // Company from the options, contact fields as kept, today's date, the memos emptied.
    void clearReport();
    // Writes the data file and sends the report; false (with its message told) when it did
    // not go. What the user typed stays.
    bool sendReport();
    void printReport();
    void editSettings();

    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString user() const { return m_user; }

    void CloseForIdle() override;
    void done(int result) override;

private:
    QLineEdit* lineEdit(const char* name);
    QPlainTextEdit* memo(const char* name);
    QComboBox* choices(const char* name, const QStringList& items);
    void showStatus(const QString& text);

    TdmOps& m_ops;
    ui::TIniOut* m_settings;
    QString m_host;
    int m_port = 25;
    QString m_user;
    QString m_supportAddress;
    QString m_supportFax;
    QPointer<TdlgSMTP> m_smtp;
    QStatusBar* m_status;
};

} // namespace wg
