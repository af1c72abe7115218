#pragma once

#include "datamanager.h"
#include "platform/archive/ziparchive.h"

#include <QMainWindow>
#include <functional>

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace wg {

namespace db {
class Connection;
}
namespace ui {
class TIniOut;
}

// The data manager's window: the data folder, the commands on the whole data, their log.
// Every command that changes the data runs only while nobody else is connected.
class TfrmDBUtil : public QMainWindow {
    Q_OBJECT
public:
    // Installs the shipped report templates into the data; returns the count.
    using TemplateInstaller = std::function<int(db::Connection&, const archive::Progress&)>;

    explicit TfrmDBUtil(TemplateInstaller installTemplates, QWidget* parent = nullptr);

    QString dataFolder() const { return m_dataFolder; }
    // The last revision read by Check Files; -1 before.
    int lastRevision() const { return m_lastRevision; }
    ui::TIniOut& settings() const { return *m_iniMain; }

    void checkTables();
    void indexTables();
    void updateReports();
    void backupFiles();
    void restoreFiles();
    void importFiles();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    // A typed or browsed folder taken as the data folder when it can be used.
    void changeDataFolder(const QString& text);
    void browseDataFolder();
    // Steps 2 and 3 of every data command: the folder exists (or is made) and nobody else
    // is connected. False when the command must not run.
    bool dataReady();
    // A data command: its question, the readiness checks, the marker, the log banners and
    // the disabled window around the work; an escaped error is shown after the tidy-up.
    void runCommand(const QString& question, const QString& begin, const QString& end,
                    const std::function<void()>& work);
    // The tidy-up of a command without banners (marker, buttons, cursor), with its error.
    void runQuietly(const std::function<void()>& work);
    void logLine(const QString& text, bool clearFirst = false);
    // The log as the commands' work writes it.
    LogLine logger();
    void enableCommands(bool on);
    void showVersionInfo();
    // The follow-up of a restore or an import: check, then pack, each if the user agrees.
    void offerCheckAndPack(const QString& checkQuestion, const QString& packQuestion);

    TemplateInstaller m_installTemplates;
    ui::TIniOut* m_iniMain;
    QString m_dataFolder;
    int m_lastRevision = -1;
    bool m_running = false;

    QLineEdit* m_dataPath;
    QToolButton* m_browse;
    QPlainTextEdit* m_log;
    QList<QPushButton*> m_commands;
    QPushButton* m_import;
    QPushButton* m_close;
    QProgressBar* m_progress;
    QLabel* m_versionPanel;
    QLabel* m_revisionPanel;
};

} // namespace wg
