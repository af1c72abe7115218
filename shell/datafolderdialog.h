#pragma once

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QToolButton;
class QTreeView;

namespace wg {

class TdmOps;

// "Data File Location": shows the data folder and, for a user with the right to,
// moves the program to another one (registered under the alias at once). The folder
// and table lists only show what a folder holds.
class TfrmDBMaint : public QDialog {
    Q_OBJECT
public:
    TfrmDBMaint(TdmOps& ops, bool mayChangePath, QWidget* parent = nullptr);

    bool pathChanged() const { return m_pathChanged; }
    // Applies a new data path as typed or picked; refused for the program folder.
    void changeDataPath(const QString& path);

private:
    void showFolder(const QString& folder);
    void listTables(const QString& folder);

    TdmOps& m_ops;
    QLineEdit* m_path;
    QToolButton* m_browse;
    QFileSystemModel* m_folders;
    QTreeView* m_directory;
    QListWidget* m_files;
    bool m_pathChanged = false;
};

} // namespace wg
