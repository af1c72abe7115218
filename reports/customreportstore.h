#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>

namespace wg {

namespace db {
class Connection;
}

struct ReportFolder {
    int id = 0;
    QString name;
    int parentId = 0;
};

struct ReportItem {
    int id = 0;
    int folderId = 0;
    QString name;
    int size = 0;
    QDateTime modified;
};

// The folder tree of the custom reports and their templates in the data folder (rbFolder,
// rbItem). Folder 0 is the top: it holds the top-level folders and may hold reports. Names
// are unique within their folder, ignoring letter case; a change that touches several rows
// is one transaction.
class CustomReportStore {
    Q_DECLARE_TR_FUNCTIONS(CustomReportStore)
public:
    static constexpr int kTopFolder = 0;
    static constexpr int kReportType = 1;

    explicit CustomReportStore(db::Connection& connection);

    QList<ReportFolder> folders() const;
    QList<ReportItem> items(int folderId) const;
    // The folder's path from the top, "\"-separated; empty for the top.
    QString folderPath(int folderId) const;

    int createFolder(int parentId, const QString& name);
    void renameFolder(int folderId, const QString& name);
    // Refused into the folder itself or one of its own subfolders.
    void moveFolder(int folderId, int newParentId);
    // The folder, its subfolders and every report in them.
    void deleteFolder(int folderId);

    // Stores the template under the name in the folder, replacing a report of that name.
    int saveItem(int folderId, const QString& name, const QByteArray& templateData);
    // A report's new template, wherever it is and whatever it is called now.
    void updateTemplate(int itemId, const QByteArray& templateData);
    QByteArray loadItem(int itemId) const;
    ReportItem item(int itemId) const;
    void renameItem(int itemId, const QString& name);
    void moveItem(int itemId, int folderId);
    void deleteItem(int itemId);
    // Every folder and report removed and these reports (name, template) put at the top,
    // all or nothing: the tree a fresh installation starts with.
    void replaceAll(const QList<std::pair<QString, QByteArray>>& reports);
    // The name, or "name (2)", "name (3)", ... whichever no report of the folder has yet.
    QString uniqueItemName(int folderId, const QString& name) const;

private:
    QString checkedName(const QString& name) const;
    bool folderNameTaken(int parentId, const QString& name, int exceptId) const;
    int itemIdByName(int folderId, const QString& name) const;
    void requireFolder(int folderId) const;

    db::Connection& m_connection;
};

} // namespace wg
