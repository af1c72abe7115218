#pragma once

#include "login.h"
#include "datacore/rights.h"
#include "platform/db/connection.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"

#include <QBitArray>
#include <QObject>
#include <memory>

namespace wg {

// The access administrator's rules: its connection to the data folder, the users and
// pilots tables, the default rights kept in WGACCESS.INI, the administration password
// kept with the data (WG_SETTINGS), and the operations of the users window.
class AccessAdmin : public QObject {
    Q_OBJECT
public:
    explicit AccessAdmin(QObject* parent = nullptr);
    ~AccessAdmin() override;

    // WGACCESS.INI in the configuration folder.
    static QString SettingsFile();
    // The default rights, and an administration password hash an earlier version kept here
    // (moved to the data when it connects).
    void LoadSettings();
    // Writes the 36 default rights.
    void SaveDefaults() const;

    // The data folder registered for the alias (browsed for and registered when
    // missing), connected, and the two tables opened. False, with the numbered message
    // when one applies, when the program cannot go on.
    bool Connect();
    // Opens the tables on a connection made elsewhere; [1007] when they cannot be opened.
    // The data holds the administration password from then on.
    bool Attach(std::unique_ptr<db::Connection> connection);
    // Posts a pending change, closes the tables and drops the connection.
    void Disconnect();
    bool isConnected() const { return m_connection != nullptr; }

    db::Table& users() const { return *m_users; }
    db::Table& pilots() const { return *m_pilots; }
    db::DataSource& usersSource() const { return *m_usersSource; }

    // Up to five tries, on the connected data; the factory password lets in only while the
    // data holds no key, and only together with its change.
    bool CheckAdminPassword(LoginPrompts& prompts);
    // "Change System Administration Password"; true when changed.
    bool ChangeAdminPassword(LoginPrompts& prompts);

    // Passwords found in clear (written by an older version) become hashes to be
    // changed at the next login.
    void HashClearPasswords();

    const QBitArray& DefaultRights() const { return m_defaults; }
    // "Save as Default": the current user's rights become the defaults.
    void SaveAsDefault();
    // "Set Default Permissions": only while the user is being edited or inserted.
    void ApplyDefaultRights();

    // Navigator actions: the new user (named by the administrator), edit with lock
    // retry, delete with confirmation, cancel with confirmation, post.
    void NewUser();
    void EditUser();
    void DeleteUser();
    void CancelEdit();
    void PostUser();
    // While editing: the password the administrator typed becomes the user's, to be
    // changed at the next login.
    void SetUserPassword(const QString& password);
    // "Add Pilots to Users List".
    void AddPilotsToUsers();

private:
    db::PostErrorAction duplicateName(db::Table& table, const db::DbError& error);
    std::optional<QString> askUniqueName(const QString& rejected);
    // Appends a user with defaults and a fresh password; the password when posted.
    std::optional<QString> insertUser(const QString& name, const QString& pilotNo);
    void showInitialPasswords(const QList<std::pair<QString, QString>>& created);
    // The administration password's hash held by the connected data; empty while it holds none.
    QString storedAdminKey() const;
    bool verifyAdminPassword(const QString& password) const;
    bool storeAdminPassword(const QString& password);
    void moveSettingsKey();

    std::unique_ptr<db::Connection> m_connection;
    db::Table* m_users;
    db::Table* m_pilots;
    db::DataSource* m_usersSource;
    QBitArray m_defaults;
    QString m_settingsKey; // an earlier version's, until moved to the data
};

// Writes a field that the users window shows read-only.
void SetLockedField(db::Field& field, const QVariant& value);

} // namespace wg
