#pragma once

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace wg {

// "EMail Settings": the SMTP server, its port and the logon ID. The password is never kept:
// it is asked for each time a report is sent.
class TdlgSMTP : public QDialog {
    Q_OBJECT
public:
    TdlgSMTP(const QString& host, int port, const QString& user, QWidget* parent = nullptr);

    QString host() const;
    int port() const;
    QString user() const;

private:
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_user;
};

} // namespace wg
