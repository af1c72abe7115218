/*
 * Drives the problem report dialog end to end and checks what is mailed, which errors are shown
 * and which fields persist in the settings file. Mail goes to a Python SMTP sink run as a child
 * process. Each test gets a temporary program folder whose session and config subfolders are set
 * before TdmOps is made. ScriptedDialogs collects message texts and supplies queued input answers
 * instead of showing boxes. setServer writes into the ini the dialog reads when it is constructed,
 * so it runs before the dialog is made; fillIn types into named child widgets, and send triggers
 * the dialog's send action.
 */
#include "datacore/dmops.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/folders.h"
#include "platform/ui/iniout.h"
#include "problemreport/dlgproblem.h"
#include "problemreport/dlgsmtp.h"
#include "problemreport/problemreport.h"
#include "problemreport/problemreportlayout.h"
#include "platform/report/reportdocument.h"

#include <QAction>
#include <QApplication>
#include <QSpinBox>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace wg;

namespace {

// A local SMTP server that keeps what it takes; stopped with the test.
class SmtpSink {
public:
    // Starts the script with an output folder and reads the port from the first line the script
    // prints. If nothing arrives within 15 seconds the port stays 0, which each test asserts
    // against before using it.
    explicit SmtpSink(bool refuse = false)
    {
        // WG_SOURCE_DIR is a string macro joined to the literal path by string literal
        // concatenation.
        QStringList args{QStringLiteral(WG_SOURCE_DIR "/tests/support/smtpsink.py"), m_out.path()};
        if (refuse)
            args << QStringLiteral("--refuse");
        m_server.start(QStringLiteral(WG_SYSTEM_PYTHON), args);
        if (m_server.waitForReadyRead(15000))
            m_port = m_server.readLine().trimmed().toInt();
    }
    ~SmtpSink()
    {
        // Kills the server instead of asking it to stop, then waits so the process is reaped
        // before the temporary folder is removed.
        m_server.kill();
        m_server.waitForFinished();
    }
    int port() const { return m_port; }
    // A file of the first message taken, empty when none came.
    QByteArray received(const char* name) const
    {
        // Each message is kept in a numbered subfolder, and only the first, "1", is read. A file
        // that does not exist yet gives an empty array, which the send test polls for.
        QFile file(QDir(m_out.path()).filePath(QStringLiteral("1/") + QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // Declared before m_server, so it is built first and destroyed after the server object has
    // killed the process.
    QTemporaryDir m_out;
    QProcess m_server;
    int m_port = 0;
};

class ProblemReportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are set before TdmOps is made, as the comment below needs; TearDown reverses
        // the order so the session closes before the folders are reset.
        os::Folders::setProgramFolder(m_program.path());
        os::Folders::setSessionFolder(QDir(m_program.path()).filePath(QStringLiteral("Session")));
        os::Folders::setConfigFolder(QDir(m_program.path()).filePath(QStringLiteral("config")));
        ops = std::make_unique<TdmOps>(); // its session opens in the folders just set
    }
    void TearDown() override
    {
        ops.reset();
        os::Folders::reset();
    }

    // The mail settings as the dialog keeps them.
    void setServer(int port)
    {
        // Writes to the same settings file the dialog reads on construction. Each call overwrites
        // Host and Port in the dlgProblem section.
        ui::TIniOut ini(nullptr);
        ini.setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
        ini.writeText(QStringLiteral("dlgProblem"), QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        ini.writeInteger(QStringLiteral("dlgProblem"), QStringLiteral("Port"), port);
    }
    static void type(TdlgProblem& dialog, const char* name, const QString& text)
    {
        // A line edit is cleared first because a dialog built later may hold a kept value that
        // keyClicks would append to. Memos are not cleared.
        if (auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name))) {
            edit->clear();
            QTest::keyClicks(edit, text);
        } else {
            auto* memo = dialog.findChild<QPlainTextEdit*>(QLatin1String(name));
            // When neither kind of widget has the name, the test fails with that name.
            ASSERT_NE(memo, nullptr) << name;
            QTest::keyClicks(memo, text);
        }
    }
    void fillIn(TdlgProblem& dialog)
    {
        type(dialog, "edtContact", QStringLiteral("Dana Whitfield"));
        type(dialog, "edtRespEMail", QStringLiteral("dana@aircharter.example"));
        type(dialog, "edtPhone", QStringLiteral("970-555-0117"));
        type(dialog, "mmoDescription", QStringLiteral("The flight log froze on close."));
        type(dialog, "edtWCPU", QStringLiteral("Ryzen 5"));
    }
    void send(TdlgProblem& dialog)
    {
        dialog.findChild<QAction*>(QStringLiteral("actSend"))->trigger();
    }

    QTemporaryDir m_program;
    // A fixture member, so it is the active dialog service for the whole test, from before SetUp
    // builds TdmOps.
    ScriptedDialogs dialogs;
    std::unique_ptr<TdmOps> ops;
};

TEST_F(ProblemReportDialog, TheReportArrivesWithItsTextAndDataFile)
{
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0) << "the test SMTP server did not start";
    setServer(sink.port());
    TdlgProblem dialog(*ops);
    dialog.show();
    fillIn(dialog);
    send(dialog);
    // No recorded texts means the send raised no error box.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    // Polls at most 50 times at 100 ms, about five seconds, for the sink to write the envelope.
    // qWait keeps the event loop running while it waits.
    for (int wait = 0; wait < 50 && sink.received("envelope.txt").isEmpty(); ++wait)
        QTest::qWait(100);

    const QByteArray envelope = sink.received("envelope.txt");
    // The sink writes the envelope's sender and recipient as its first two lines.
    EXPECT_TRUE(envelope.startsWith("dana@aircharter.example\nsupport@wingledger.com\n")) << envelope.toStdString();
    EXPECT_TRUE(envelope.contains("Subject: Wingledger Problem Report"));
    const QString body = QString::fromUtf8(sink.received("body.txt"));
    // The body's lines end in CRLF, and contact information is its first section.
    EXPECT_TRUE(body.startsWith(QStringLiteral("CONTACT INFORMATION\r\nDana Whitfield\r\n"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("The flight log froze on close.")));
    EXPECT_TRUE(body.contains(QStringLiteral("CPU: Ryzen 5")));
    EXPECT_TRUE(body.contains(QStringLiteral("Data Path:  (not connected)")));
    // The attached ini holds the typed fields under its own keys, such as W_CPU for the CPU field.
    const QByteArray attached = sink.received("probrep.ini");
    EXPECT_TRUE(attached.contains("Contact=Dana Whitfield")) << attached.toStdString();
    EXPECT_TRUE(attached.contains("W_CPU=Ryzen 5"));
    // Closing this way is also how the last-but-one test shows contact fields are kept for the
    // next dialog.
    dialog.done(QDialog::Accepted);
}

TEST_F(ProblemReportDialog, ARefusedOrMissingServerIsToldAndWhatWasTypedStays)
{
    {
        // With --refuse the sink rejects the recipient. Exactly one error text is shown, and the
        // typed description is still in the dialog afterwards.
        SmtpSink refusing(true);
        ASSERT_GT(refusing.port(), 0);
        setServer(refusing.port());
        TdlgProblem dialog(*ops);
        dialog.show();
        fillIn(dialog);
        send(dialog);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Recipient \"support@wingledger.com\" not found")});
        EXPECT_EQ(dialog.report().description, QStringLiteral("The flight log froze on close."));
        dialog.done(QDialog::Accepted);
    }
    // Drops the first half's texts so the count below sees only the second send.
    dialogs.clear();
    setServer(1); // nothing listens there
    TdlgProblem dialog(*ops);
    dialog.show();
    fillIn(dialog);
    send(dialog);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Connection Failed"))) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(dialog.report().contact, QStringLiteral("Dana Whitfield"));
    dialog.done(QDialog::Accepted);
}

TEST_F(ProblemReportDialog, APasswordIsAskedForAndNeverSentInTheClear)
{
    SmtpSink plain; // offers no STARTTLS
    ASSERT_GT(plain.port(), 0);
    setServer(plain.port());
    {
        // A stored user ID makes the send ask for a password, which is answered from the input
        // queued below.
        ui::TIniOut ini(nullptr);
        ini.setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
        ini.writeText(QStringLiteral("dlgProblem"), QStringLiteral("UserID"), QStringLiteral("dispatch"));
    }
    TdlgProblem dialog(*ops);
    dialog.show();
    fillIn(dialog);
    // Queued before send because the prompt comes from inside the send.
    dialogs.answerInput(QStringLiteral("s3cret"));
    send(dialog);
    // Two texts are recorded, the refusal second, and nothing reaches the sink because the sink
    // offers no encryption.
    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.texts()[1],
              QStringLiteral("The server offers no encrypted connection: the user ID and password were not sent."));
    EXPECT_TRUE(plain.received("envelope.txt").isEmpty());
    dialog.done(QDialog::Accepted);
    // Read after done() so anything the dialog writes on closing is covered by the check.
    QFile ini(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("s3cret")) << "the password is never kept";
}

TEST_F(ProblemReportDialog, ContactAndEnvironmentAreKeptTheProblemIsNot)
{
    {
        // Built without setServer, so the port and host come from an empty settings file.
        TdlgProblem dialog(*ops);
        EXPECT_EQ(dialog.port(), 25) << "without settings the port is 25";
        EXPECT_TRUE(dialog.host().isEmpty());
        fillIn(dialog);
        dialog.done(QDialog::Accepted);
    }
    TdlgProblem dialog(*ops);
    // A fresh dialog reads back the contact and environment fields, but the description starts
    // empty and the frequency starts at its default text.
    const ProblemReport kept = dialog.report();
    EXPECT_EQ(kept.contact, QStringLiteral("Dana Whitfield"));
    EXPECT_EQ(kept.wCpu, QStringLiteral("Ryzen 5"));
    EXPECT_TRUE(kept.description.isEmpty());
    EXPECT_EQ(kept.frequency, QStringLiteral("Occured once."));
}

TEST_F(ProblemReportDialog, TheMailSettingsAreTypedAndKept)
{
    {
        TdlgProblem dialog(*ops);
        dialog.show();
        // The settings dialog is modal, so the typing is queued to run inside its loop once the
        // action below opens it.
        QTimer::singleShot(0, [] {
            auto* settings = qobject_cast<TdlgSMTP*>(QApplication::activeModalWidget());
            ASSERT_NE(settings, nullptr);
            QTest::keyClicks(settings->findChild<QLineEdit*>(QStringLiteral("edtHost")), QStringLiteral("smtp.aircharter.example"));
            auto* port = settings->findChild<QSpinBox*>(QStringLiteral("edtPort"));
            // Selecting all makes the typed digits replace the spin box value instead of being
            // inserted into it.
            port->selectAll();
            QTest::keyClicks(port, QStringLiteral("587"));
            QTest::keyClicks(settings->findChild<QLineEdit*>(QStringLiteral("edtUserID")), QStringLiteral("dispatch"));
            // accept() ends the modal loop, after which the dialog holds the new host.
            settings->accept();
        });
        dialog.findChild<QAction*>(QStringLiteral("actSettings"))->trigger();
        EXPECT_EQ(dialog.host(), QStringLiteral("smtp.aircharter.example"));
        dialog.done(QDialog::Accepted);
    }
    TdlgProblem again(*ops);
    EXPECT_EQ(again.host(), QStringLiteral("smtp.aircharter.example"));
    EXPECT_EQ(again.port(), 587);
    EXPECT_EQ(again.user(), QStringLiteral("dispatch"));
}

TEST_F(ProblemReportDialog, ThePrintedReportHoldsEverySection)
{
    // Laid out with no dialog. The fixed system values, moment and phone number keep the document
    // independent of the machine it runs on.
    ProblemReport report;
    report.contact = QStringLiteral("Dana Whitfield");
    // 40 repeats of 60 characters, 2400 characters in total with no spaces.
    report.description = QString(60, QLatin1Char('x')).repeated(40); // wraps over many lines
    const auto document = ProblemReportLayout::document(report, SystemValues{QStringLiteral("1.0"), QStringLiteral("19"),
                                                                             QStringLiteral("/data/ (LOCAL)"), {}, {}},
                                                        QDateTime(QDate(2026, 12, 13), QTime(10, 0)), QStringLiteral("555-0142"));
    ASSERT_GE(document->pageCount(), 1);
    QStringList texts;
    // Item texts from every page are joined with '|' so each expected text can be found anywhere
    // in the document.
    for (const report::Page& page : document->pages())
        for (const report::PageItem& item : page.items())
            texts << item.text;
    const QString all = texts.join(QLatin1Char('|'));
    for (const char* expected : {"Wingledger Problem Report", "Contact Information", "Dana Whitfield", "System Parameters",
                                 "/data/ (LOCAL)", "Network Configuration", "Firewalls?", "555-0142"})
        EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected;
}

} // namespace
