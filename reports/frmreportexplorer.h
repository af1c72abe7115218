#pragma once

#include "customreportstore.h"
#include "datadictionary.h"
#include "platform/ui/idleclose.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;

namespace wg {

namespace report {
class Document;
class ReportPreview;
}
namespace ui {
class TIniOut;
}
class TdmOps;
class TfrmReportDesigner;

// "Custom Report Explorer": the folder tree of the custom reports beside the reports of the
// chosen folder; folders and reports are made, renamed, moved and deleted here, reports
// previewed and printed, and templates imported from and exported to files.
class TmyReportExplorerForm : public QMainWindow, public IdleClosable {
    Q_OBJECT
public:
    explicit TmyReportExplorerForm(TdmOps& ops, QWidget* parent = nullptr);
    ~TmyReportExplorerForm() override;

    QTreeWidget* folderTree() const { return m_folders; }
    QTreeWidget* reportList() const { return m_reports; }
    QAction* action(const char* name) const;
    report::ReportPreview* preview() const;

    int selectedFolder() const;
    // The selected report's id; 0 without exactly one.
    int selectedReport() const;
    void selectFolder(int folderId);
    // Reads the tree and the list again (F5), keeping the folder.
    void refresh();

    void newFolder();
    void newReport();
    void renameSelected();
    void deleteSelected();
    void previewReport();
    // Prints the selected report through the system's print dialog, without a preview.
    void printReport();
    // Opens the selected report in the designer (modal); the list shows what was saved.
    void designReport();
    void importReport();
    void exportReport();
    // Reports, or a folder (when not 0), moved into the target folder: what a drop does.
    void moveInto(const QList<int>& reports, int folder, int target);
    // Shows the list with names only or with sizes and dates.
    void setDetailsView(bool details);

    void CloseForIdle() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    // The window's place and view as left the last time (nothing the very first time).
    void readSettings();
    void writeSettings();
    void fillReports();
    void updateActions();
    void openPreview(std::shared_ptr<const report::Document> document);
    // The selected report run, its search values asked for; null when nothing is to print.
    std::shared_ptr<report::Document> runSelected();

    TdmOps& m_ops;
    CustomReportStore m_store;
    ui::TIniOut* m_settings;
    QTreeWidget* m_folders;
    QTreeWidget* m_reports;
    QLabel* m_contents;
    QLabel* m_status;
    QToolBar* m_toolbar = nullptr;
    int m_startFolder = CustomReportStore::kTopFolder;
    QString m_startItem;
    const DataDictionary& dictionary();

    QPointer<report::ReportPreview> m_preview;
    std::optional<DataDictionary> m_dictionary;
    QPointer<TfrmReportDesigner> m_designer;
};

} // namespace wg
