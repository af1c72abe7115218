/*
 * Builds the e-mail settings dialog from the host, port and user it is given, then hands them back
 * through host, port and user, which read the widgets. The caller reads them after the dialog is
 * accepted, and nothing in this file stores them anywhere.
 */
#include "dlgsmtp.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace wg {

TdlgSMTP::TdlgSMTP(const QString& host, int port, const QString& user, QWidget* parent)
    : QDialog(parent)
    , m_host(new QLineEdit(host, this))
    , m_port(new QSpinBox(this))
    , m_user(new QLineEdit(user, this))
{
    setObjectName(QStringLiteral("dlgSMTP"));
    setWindowTitle(tr("EMail Settings"));
    m_host->setObjectName(QStringLiteral("edtHost"));
    m_host->setToolTip(tr("The SMTP server address used to send email through your ISP."));
    m_port->setObjectName(QStringLiteral("edtPort"));
    // The range is set before the value because a spin box's default upper limit is 99, so a
    // stored port such as 587 would otherwise be clamped. A value outside 1 to 65535 is clamped to
    // the nearer end, so 0 becomes 1.
    m_port->setRange(1, 65535);
    m_port->setValue(port);
    m_user->setObjectName(QStringLiteral("edtUserID"));
    m_user->setToolTip(tr("Your connection logon ID."));

    auto* form = new QFormLayout;
    form->addRow(tr("EMail Server ID"), m_host);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_port);
    portRow->addWidget(new QLabel(tr("(default = 25)"), this));
    portRow->addStretch(1);
    form->addRow(tr("Port"), portRow);
    form->addRow(tr("User Logon ID"), m_user);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

// Host and user are trimmed, so spaces typed around a server name or logon ID never reach the
// caller.
QString TdlgSMTP::host() const { return m_host->text().trimmed(); }
int TdlgSMTP::port() const { return m_port->value(); }
QString TdlgSMTP::user() const { return m_user->text().trimmed(); }

} // namespace wg
