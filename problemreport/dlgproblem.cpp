/*
 * Builds and runs the problem report dialog: three tabs of contact, workstation and network
 * fields, a toolbar to print, mail, edit mail settings or clear, and a status bar for mail
 * progress. The report is read back from the controls by object name, so the names given in the
 * constructor are the ones report, clearReport and the settings items rely on. Many workstation,
 * network and contact fields are bound to a settings file through TIniOut and loaded by
 * clearReport. The mail server's host, port and user are read at construction and, with the bound
 * fields, written back in done on every close.
 */
#include "dlgproblem.h"

#include "dlgsmtp.h"
#include "problemreportlayout.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/mail/smtpmail.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/report/reportpreview.h"
#include "platform/ui/iniout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace wg {

namespace {
// Section of both the bound items and the mail settings in the settings file.
const QString kSection = QStringLiteral("dlgProblem");
// The support desk; kept in the settings so an installation can send elsewhere.
const QString kDefaultSupportAddress = QStringLiteral("support@wingledger.com");
const QString kDefaultSupportFax = QStringLiteral("(303) 555-0142");

// Looks a child up by name as a line edit, then a plain text edit, then a combo box, returning the
// first match's text; line edit and combo text are trimmed, memo text is kept as typed, and an
// unknown name gives an empty string.
QString text(const QWidget* owner, const char* name)
{
    if (const auto* edit = owner->findChild<QLineEdit*>(QLatin1String(name)))
        return edit->text().trimmed();
    if (const auto* memo = owner->findChild<QPlainTextEdit*>(QLatin1String(name)))
        return memo->toPlainText();
    if (const auto* combo = owner->findChild<QComboBox*>(QLatin1String(name)))
        return combo->currentText().trimmed();
    return {};
}
} // namespace

TdlgProblem::TdlgProblem(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_settings(new ui::TIniOut(this))
{
    setObjectName(QStringLiteral("dlgProblem"));
    setWindowTitle(tr("Problem Report"));
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addAction(tr("Close"), this, &QDialog::reject)->setObjectName(QStringLiteral("actClose"));
    // Print runs through guarded, the other actions call their methods directly, and the result of
    // sendReport is discarded.
    toolbar->addAction(tr("Print Report"), this, [this] { guarded([this] { printReport(); }); })
        ->setObjectName(QStringLiteral("actPrint"));
    toolbar->addAction(tr("Send via EMail"), this, [this] { sendReport(); })->setObjectName(QStringLiteral("actSend"));
    toolbar->addAction(tr("EMail Settings"), this, [this] { editSettings(); })->setObjectName(QStringLiteral("actSettings"));
    toolbar->addAction(tr("Clear Report"), this, [this] { clearReport(); })->setObjectName(QStringLiteral("actClear"));
    layout->addWidget(toolbar);

    auto* tabs = new QTabWidget(this);
    auto* contactPage = new QWidget(tabs);
    auto* contact = new QFormLayout(contactPage);
    contact->addRow(tr("Company"), lineEdit("edtCompany"));
    contact->addRow(tr("Contact"), lineEdit("edtContact"));
    contact->addRow(tr("Phone"), lineEdit("edtPhone"));
    contact->addRow(tr("EMail Response Address"), lineEdit("edtRespEMail"));
    contact->addRow(tr("Date Problem Started"), lineEdit("edtProblemDate"));
    // Editable, as choices makes every combo, so the user can type an explanation not on the list;
    // report takes the current text either way.
    auto* frequency = choices("cbxFrequency", {tr("Occured once."), tr("Occured more than once.  No noticable pattern."),
                                               tr("Occured more than once.  Noticable pattern. (explain below)")});
    auto* frequencyLabel = new QLabel(tr("Frequency of Problem (choose from drop-down list or type your own explanation)"),
                                      contactPage);
    frequencyLabel->setWordWrap(true);
    contact->addRow(frequencyLabel);
    contact->addRow(frequency);
    auto* descriptionLabel = new QLabel(tr("Description Of Problem (Include any noticable patterns, exact error messages, "
                                           "or anything else out of the ordinary.)"),
                                        contactPage);
    descriptionLabel->setWordWrap(true);
    contact->addRow(descriptionLabel);
    contact->addRow(memo("mmoDescription"));
    tabs->addTab(contactPage, tr("Contact and Problem"));

    auto* workstationPage = new QWidget(tabs);
    auto* workstation = new QFormLayout(workstationPage);
    workstation->addRow(tr("Windows Version"),
                        choices("cbxWWindowsVersion", {QStringLiteral("Windows 95"), QStringLiteral("Windows 98"),
                                                       QStringLiteral("Windows 2000"), QStringLiteral("Windows NT Workstation")}));
    workstation->addRow(tr("Service Pack"), lineEdit("edtWServicePack"));
    workstation->addRow(tr("RAM"), lineEdit("edtWRAM"));
    workstation->addRow(tr("CPU"), lineEdit("edtWCPU"));
    workstation->addRow(tr("Disk space"), lineEdit("edtWDisk"));
    workstation->addRow(new QLabel(tr("Recent changes to the workstation"), workstationPage));
    workstation->addRow(memo("mmoWChanges"));
    tabs->addTab(workstationPage, tr("Workstation Environment"));

    auto* networkPage = new QWidget(tabs);
    auto* network = new QFormLayout(networkPage);
    network->addRow(tr("Server Windows Version"),
                    choices("cbxSWindowsVersion", {QStringLiteral("Windows NT Workstation"), QStringLiteral("Windows NT Server")}));
    network->addRow(tr("Service Pack"), lineEdit("edtSServicePack"));
    network->addRow(tr("RAM"), lineEdit("edtSRAM"));
    network->addRow(tr("CPU"), lineEdit("edtSCPU"));
    network->addRow(tr("Disk space"), lineEdit("edtSDisk"));
    const QStringList protocols{QStringLiteral("IP"), QStringLiteral("IPX"), QStringLiteral("NetBIOS")};
    network->addRow(tr("Server"), choices("cbxSProtocols", protocols));
    network->addRow(tr("W/S"), choices("cbxWProtocols", protocols));
    network->addRow(tr("Topology"), choices("cbxTopology", {QStringLiteral("EtherNet"), QStringLiteral("TokenRing")}));
    network->addRow(new QLabel(tr("Recent changes to server or network"), networkPage));
    network->addRow(memo("mmoSChanges"));
    network->addRow(new QLabel(tr("List Network Cards Used  (Manufacturer and Version)"), networkPage));
    network->addRow(memo("mmoNetworkCards"));
    network->addRow(new QLabel(tr("Bridges or Routers"), networkPage));
    network->addRow(memo("mmoBridges"));
    auto* firewalls = new QCheckBox(tr("Check if Firewalls are involved."), networkPage);
    firewalls->setObjectName(QStringLiteral("chkFirewalls"));
    auto* sap = new QCheckBox(tr("Check if SAP packets are filtered out"), networkPage);
    sap->setObjectName(QStringLiteral("chkSAPFilters"));
    network->addRow(firewalls);
    network->addRow(sap);
    tabs->addTab(networkPage, tr("Network Configuration"));
    layout->addWidget(tabs, 1);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    m_settings->setObjectName(QStringLiteral("iniMain"));
    // The name passes through setFileName, which replaces its extension with ".ini".
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
    // Each row is control, property and key; these fields are remembered between reports, while
    // company, date, frequency, description and the two change memos are not.
    const char* const kept[][3] = {
        {"cbxWWindowsVersion", "currentText", "WWindowsVersion"}, {"edtWServicePack", "text", "WServicePack"},
        {"edtWDisk", "text", "WDisk"}, {"edtWRAM", "text", "WRAM"}, {"edtWCPU", "text", "WCPU"},
        {"cbxSWindowsVersion", "currentText", "SWindowsVersion"}, {"edtSServicePack", "text", "SServicePack"},
        {"edtSDisk", "text", "SDisk"}, {"edtSRAM", "text", "SRAM"}, {"edtSCPU", "text", "SCPU"},
        {"cbxWProtocols", "currentText", "WProtocols"}, {"cbxTopology", "currentText", "Topology"},
        {"mmoNetworkCards", "plainText", "NetworkCards"}, {"mmoBridges", "plainText", "Bridges"},
        {"chkFirewalls", "checked", "Firewalls"}, {"chkSAPFilters", "checked", "SAPFilters"},
        {"cbxSProtocols", "currentText", "SProtocols"}, {"edtContact", "text", "Contact"},
        {"edtPhone", "text", "Phone"}, {"edtRespEMail", "text", "RespEMail"},
    };
    for (const auto& item : kept) {
        // Check boxes get "false" as default so a missing key reads as unchecked; other controls
        // default to an empty text.
        const bool flag = QLatin1String(item[0]).startsWith(QLatin1String("chk"));
        // With the flags 1 and 0 each item is both loaded and saved; the WRAM row becomes
        // "edtWRAM;text;;dlgProblem;WRAM;1;0".
        m_settings->items << QStringLiteral("%1;%2;%3;%4;%5;1;0")
                                 .arg(QLatin1String(item[0]), QLatin1String(item[1]),
                                      flag ? QStringLiteral("false") : QString(), kSection, QLatin1String(item[2]));
    }
    m_host = m_settings->readText(kSection, QStringLiteral("Host"), QString());
    // The port is 25 when the key is absent.
    m_port = m_settings->readInteger(kSection, QStringLiteral("Port"), 25);
    m_user = m_settings->readText(kSection, QStringLiteral("UserID"), QString());
    // The support address and fax can be set in the settings file, but done never writes them, so
    // only an edited file changes them.
    m_supportAddress = m_settings->readText(kSection, QStringLiteral("SupportAddress"), kDefaultSupportAddress);
    m_supportFax = m_settings->readText(kSection, QStringLiteral("SupportFax"), kDefaultSupportFax);
    // clearReport fills the company and date and loads the bound fields, so the dialog opens with
    // the stored values.
    clearReport();
    resize(640, 600);
}

QLineEdit* TdlgProblem::lineEdit(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPlainTextEdit* TdlgProblem::memo(const char* name)
{
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(QLatin1String(name));
    // Tab moves to the next control instead of entering a tab into the text.
    edit->setTabChangesFocus(true);
    edit->setMinimumHeight(70);
    return edit;
}

QComboBox* TdlgProblem::choices(const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->addItems(items);
    return combo;
}

ProblemReport TdlgProblem::report() const
{
    ProblemReport r;
    r.company = text(this, "edtCompany");
    r.contact = text(this, "edtContact");
    r.phone = text(this, "edtPhone");
    r.responseEmail = text(this, "edtRespEMail");
    r.problemDate = text(this, "edtProblemDate");
    r.frequency = text(this, "cbxFrequency");
    r.description = text(this, "mmoDescription");
    r.wWindowsVersion = text(this, "cbxWWindowsVersion");
    r.wServicePack = text(this, "edtWServicePack");
    r.wDisk = text(this, "edtWDisk");
    r.wRam = text(this, "edtWRAM");
    r.wCpu = text(this, "edtWCPU");
    r.wChanges = text(this, "mmoWChanges");
    r.sWindowsVersion = text(this, "cbxSWindowsVersion");
    r.sServicePack = text(this, "edtSServicePack");
    r.sDisk = text(this, "edtSDisk");
    r.sRam = text(this, "edtSRAM");
    r.sCpu = text(this, "edtSCPU");
    r.sChanges = text(this, "mmoSChanges");
    r.sProtocols = text(this, "cbxSProtocols");
    r.wProtocols = text(this, "cbxWProtocols");
    r.topology = text(this, "cbxTopology");
    r.networkCards = text(this, "mmoNetworkCards");
    r.bridges = text(this, "mmoBridges");
    // These look-ups are dereferenced directly because the constructor always creates both check
    // boxes.
    r.firewalls = findChild<QCheckBox*>(QStringLiteral("chkFirewalls"))->isChecked();
    r.sapFiltered = findChild<QCheckBox*>(QStringLiteral("chkSAPFilters"))->isChecked();
    return r;
}

void TdlgProblem::clearReport()
{
    // The company comes from the options each time, before the bound items load; it is not one of
    // them.
    findChild<QLineEdit*>(QStringLiteral("edtCompany"))->setText(Options().CompanyName);
    // Loading reads the file again, so clearing also discards unsaved edits to the remembered
    // fields and brings back their values from the last close.
    m_settings->load();
    findChild<QLineEdit*>(QStringLiteral("edtProblemDate"))
        ->setText(os::Clock::nowLocal().date().toString(QStringLiteral("MM/dd/yyyy")));
    findChild<QComboBox*>(QStringLiteral("cbxFrequency"))->setCurrentIndex(0);
    // Only the three free-text memos are emptied; the network cards and bridges memos keep their
    // loaded values.
    for (const char* name : {"mmoDescription", "mmoWChanges", "mmoSChanges"})
        findChild<QPlainTextEdit*>(QLatin1String(name))->clear();
}

void TdlgProblem::showStatus(const QString& text)
{
    m_status->showMessage(text);
    // Processes events other than input so each status line paints while the mail transfer holds
    // this thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TdlgProblem::sendReport()
{
    const ProblemReport r = report();
    // The response address is required because the message is sent from it.
    if (r.responseEmail.isEmpty()) {
        dialogs().message(MessageTone::Error, tr("Enter the EMail Response Address: the report is sent from it and "
                                                 "answered to it."));
        return false;
    }
    const SystemValues system = SystemValues::of(m_ops);
    // The data file is written into the program folder and attached to the message.
    const QString file = QDir(os::Folders::programFolder()).filePath(ProblemReportText::fileName());
    if (!ProblemReportText::writeFile(r, system, file)) {
        dialogs().message(MessageTone::Error, tr("The report's data file %1 cannot be written.").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    // The password starts empty and is asked for on each attempt when a user is set.
    mail::Server server{m_host, m_port, m_user, {}};
    mail::Message message{r.responseEmail, r.contact, {m_supportAddress}, ProblemReportText::subject(),
                          ProblemReportText::body(r, system), {file}};
    // Repeats only after a login failure with a new user ID; success, a cancelled prompt, a blank
    // user ID or any other mail error leaves the loop.
    for (;;) {
        if (!server.user.isEmpty()) {
            const std::optional<QString> password = dialogs().inputText(
                tr("EMail Password"), tr("Password of %1 on %2:").arg(server.user, server.host), QString(), true);
            // Cancelling the password prompt ends without sending.
            if (!password)
                return false;
            server.password = *password;
        }
        // The wait cursor lasts for this attempt only and ends before the next prompt.
        BusyCursor busy;
        try {
            // Each protocol line from the transfer is shown in the status bar.
            mail::send(server, message, [this](const QString& line) { showStatus(line); });
            return true;
        } catch (const mail::MailError& e) {
            showStatus(tr("Failure"));
            // Any failure other than a login failure is shown and ends the send.
            if (e.kind() != mail::MailError::Kind::Login) {
                dialogs().message(MessageTone::Error, QString::fromUtf8(e.what()));
                return false;
            }
            // The prompt starts with the current user, and a user given here replaces it for the
            // next attempt, which asks for its password again; starting without a user, a login
            // failure thus leads to a user prompt and then a password prompt.
            const std::optional<QString> user = dialogs().inputText(tr("Login Required"), tr("Enter your User ID"), server.user);
            if (!user || user->trimmed().isEmpty())
                return false;
            server.user = user->trimmed();
        }
    }
}

void TdlgProblem::printReport()
{
    // The layout gets the current report, the system values, the time now and the support fax.
    const auto document = ProblemReportLayout::document(report(), SystemValues::of(m_ops), os::Clock::nowLocal(), m_supportFax);
    auto* preview = new report::ReportPreview(document, this);
    // A separate application-modal top-level window, deleted when closed; showMaximized returns at
    // once instead of waiting for it to close.
    preview->setWindowFlag(Qt::Window);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->showMaximized();
}

void TdlgProblem::editSettings()
{
    TdlgSMTP settings(m_host, m_port, m_user, this);
    m_smtp = &settings;
    // Changes are kept only when accepted, and they reach the settings file only in done.
    if (settings.exec() != QDialog::Accepted)
        return;
    m_host = settings.host();
    m_port = settings.port();
    m_user = settings.user();
}

void TdlgProblem::CloseForIdle()
{
    if (m_smtp)
        m_smtp->reject();
    else
        reject();
}

void TdlgProblem::done(int result)
{
    // Runs on every close, through Close, Escape or CloseForIdle: the bound fields are saved, then
    // host, port and user, while the password is never written.
    m_settings->save();
    m_settings->writeText(kSection, QStringLiteral("Host"), m_host);
    m_settings->writeInteger(kSection, QStringLiteral("Port"), m_port);
    m_settings->writeText(kSection, QStringLiteral("UserID"), m_user);
    QDialog::done(result);
}

} // namespace wg
