/*
 * Holds the access administrator's connection, the users and pilots tables and the default rights,
 * and carries out the users window's operations on them. LoadSettings reads the defaults and any
 * earlier key from the workstation's settings file. Connect or Attach then opens both tables, and
 * Attach moves that key into the data, where the administration password's hash is kept from then
 * on. The administration password is checked against that stored hash, or against the factory
 * password while no hash is stored. New or reset user passwords are stored only as hashes marked
 * to be changed. A duplicate username at post goes through the table's post-error hook, which asks
 * for another name and retries.
 */
#include "accessadmin.h"

#include "passwordhash.h"
#include "datacore/commonroutines.h"
#include "datacore/lockretry.h"
#include "datacore/paths.h"
#include "datacore/stamps.h"
#include "dbstructure/aliasregistry.h"
#include "platform/db/datasettings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/folders.h"
#include "platform/os/profile.h"
#include "schema/tables.h"

#include <QDir>

namespace wg {

namespace {
const QString kAlias = QStringLiteral("WINGLDGR");
const QString kSection = QStringLiteral("Defaults");
const QString kKeyName = QStringLiteral("WGKey");
const QString kFactoryPassword = QStringLiteral(WG_FACTORY_ADMIN_PASSWORD);
// Passed to EditWithRetry and DeleteWithRetry as the number of tries at a locked user record.
constexpr int kLockAttempts = 2;

// Usernames are stored trimmed and in upper case, so " flynn " becomes "FLYNN".
QString trimmedUpper(const QString& text) { return text.trimmed().toUpper(); }
} // namespace

// Lifts the read-only flag for this one write and puts it back as it was, also when setValue
// throws, so a field locked by the users window stays locked afterwards.
void SetLockedField(db::Field& field, const QVariant& value)
{
    const bool locked = field.isReadOnly();
    field.setReadOnly(false);
    try {
        field.setValue(value);
    } catch (...) {
        field.setReadOnly(locked);
        throw;
    }
    field.setReadOnly(locked);
}

// Both tables and the data source are children of this object. m_defaults has one bit per right,
// each seeded from the right's built-in default until LoadSettings reads the file.
AccessAdmin::AccessAdmin(QObject* parent)
    : QObject(parent)
    , m_users(new db::Table(this))
    , m_pilots(new db::Table(this))
    , m_usersSource(new db::DataSource(m_users, this))
    , m_defaults(Right::Count)
{
    m_users->setObjectName(QStringLiteral("tblUsers"));
    m_users->setTableName(tbl::REGS::TableName);
    m_users->setIndexName(tbl::REGS::Tag_PRIMARY);
    // Before each post of a user record, the modified-by stamp is set with an empty name.
    m_users->events.beforePost.add(db::EventPhase::Rules, [](db::Table& t) { SetModifiedBy(t, QString()); });
    // A failed post goes to duplicateName, whose answer tells the table to retry, abort or fail.
    m_users->events.onPostError.add(db::EventPhase::Rules,
                                    [this](db::Table& t, const db::DbError& e) { return duplicateName(t, e); });
    m_pilots->setObjectName(QStringLiteral("tblPilots"));
    m_pilots->setTableName(tbl::PILOTS::TableName);
    m_pilots->setIndexName(tbl::PILOTS::Tag_PRIMARY);
    m_usersSource->setObjectName(QStringLiteral("dtsUsers"));
    // With autoedit off, typing in a bound control does not start an edit by itself.
    m_usersSource->setAutoEdit(false);
    for (int right = 0; right < Right::Count; ++right)
        m_defaults.setBit(right, rightInfo(right).defaultGranted);
}

AccessAdmin::~AccessAdmin()
{
    // The tables outlive the connection member: they let go of it first.
    m_usersSource->setDataSet(nullptr);
    for (db::Table* t : {m_users, m_pilots}) {
        t->close();
        t->setConnection(nullptr);
    }
}

// ---- settings -------------------------------------------------------------------------

QString AccessAdmin::SettingsFile() { return os::Folders::settingsFile(QStringLiteral("WGACCESS.INI")); }

// A right missing from the file keeps its built-in default, and any nonzero integer counts as
// granted. The key is only held here until Attach moves it into the data.
void AccessAdmin::LoadSettings()
{
    const QString file = SettingsFile();
    for (int right = 0; right < Right::Count; ++right)
        m_defaults.setBit(right, os::profile::readInt(file, kSection, rightField(right), rightInfo(right).defaultGranted) != 0);
    m_settingsKey = os::profile::readString(file, kSection, kKeyName, QString());
}

// Writes every right as "1" or "0", which LoadSettings reads back as the same bits.
void AccessAdmin::SaveDefaults() const
{
    const QString file = SettingsFile();
    for (int right = 0; right < Right::Count; ++right)
        os::profile::writeString(file, kSection, rightField(right),
                                 m_defaults.testBit(right) ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- connection -----------------------------------------------------------------------

bool AccessAdmin::Connect()
{
    // Any earlier connection is dropped first, which posts a pending edit.
    Disconnect();
    QString location;
    // With no folder registered for the alias, the user browses for one. Cancelling returns false
    // with no message, and a chosen folder is registered as ADT so the next start finds it.
    if (!GetAliasPath(kAlias, location)) {
        if (!BrowseForDataFolder(location))
            return false;
        SetAliasPath(kAlias, location, TableType::ADT);
    }
    const bool local = IsLocalPath(location);
    dialogs().showWorking(tr("Establishing a connection to the server..."), QString(), false,
                          Dialogs::Animation::Search, false);
    std::unique_ptr<db::Connection> connection;
    // Only std::exception is caught. The working notice is hidden on both paths before any message
    // appears.
    try {
        connection = db::Connection::open(location);
    } catch (const std::exception&) {
        dialogs().hideWorking();
        ShowError(local ? tr("[1000] Unable to connect to local server. See your system administrator.")
                        : tr("[1001] Unable to connect to server at [%1]. See your system administrator.")
                              .arg(location));
        return false;
    }
    dialogs().hideWorking();
    return Attach(std::move(connection));
}

// On failure every step is undone: both tables are closed and detached and the connection is
// destroyed, so isConnected is false again.
bool AccessAdmin::Attach(std::unique_ptr<db::Connection> connection)
{
    Disconnect();
    m_connection = std::move(connection);
    // Every read goes to the engine: other programs change these tables too.
    m_connection->setReadAheadMs(0);
    try {
        m_users->setConnection(m_connection.get());
        m_pilots->setConnection(m_connection.get());
        m_users->open();
        m_pilots->open();
    } catch (const std::exception&) {
        m_users->close();
        m_pilots->close();
        m_users->setConnection(nullptr);
        m_pilots->setConnection(nullptr);
        m_connection.reset();
        ShowError(tr("[1007] Unable to open data files. See your system administrator."));
        return false;
    }
    // Runs only after both tables opened, so a key is moved only into data that could be opened.
    moveSettingsKey();
    return true;
}

void AccessAdmin::moveSettingsKey()
{
    // Kept by an earlier version in this workstation's settings: it goes to the data once,
    // unless the data holds a key already, and leaves the settings file either way.
    if (m_settingsKey.isEmpty())
        return;
    try {
        // A value that is not in hash form is never copied, yet it is still cleared from the
        // settings below.
        if (IsPasswordHash(m_settingsKey) && !ReadDataSetting(*m_connection, kKeyName))
            WriteDataSetting(*m_connection, kKeyName, m_settingsKey);
    } catch (const std::exception&) {
        return; // tried again at the next start
    }
    // Reached only when the read and any write succeeded, so a failed move keeps the key on the
    // workstation.
    os::profile::writeString(SettingsFile(), kSection, kKeyName, QString());
    m_settingsKey.clear();
}

void AccessAdmin::Disconnect()
{
    // With no connection there is nothing to post or close.
    if (!m_connection)
        return;
    if (m_users->isActive() && m_users->isEditing())
        guarded([this] { m_users->post(); });
    m_users->close();
    m_pilots->close();
    m_users->setConnection(nullptr);
    m_pilots->setConnection(nullptr);
    m_connection.reset();
}

// ---- administration password ------------------------------------------------------------

QString AccessAdmin::storedAdminKey() const
{
    // Empty both when not connected and when the data holds no key setting.
    return m_connection ? ReadDataSetting(*m_connection, kKeyName).value_or(QString()) : QString();
}

bool AccessAdmin::verifyAdminPassword(const QString& password) const
{
    // The data's key as stored now; only while the data holds none does the factory password open.
    if (!m_connection)
        return false;
    const QString key = storedAdminKey();
    if (key.isEmpty())
        return password == kFactoryPassword;
    // A stored value that is not in hash form lets no password in, not even the factory one.
    return IsPasswordHash(key) && VerifyPassword(key, password);
}

bool AccessAdmin::storeAdminPassword(const QString& password)
{
    try {
        // Not being connected is raised as a DbError so it shows the same message as a failed
        // write. Other exception types pass to the caller.
        if (!m_connection)
            throw db::DbError(db::ErrorCode::General, QStringLiteral("not connected"));
        WriteDataSetting(*m_connection, kKeyName, HashPassword(password));
    } catch (const db::DbError& e) {
        ShowError(tr("Unable to store the administration password: %1").arg(e.userMessage()));
        return false;
    }
    return true;
}

// A wrong password beeps and uses one of five tries, and cancelling the prompt returns false at
// once. Example: four wrong entries, then the factory password while no key is stored, lead to
// ChangeAdminPassword, and its result decides the login.
bool AccessAdmin::CheckAdminPassword(LoginPrompts& prompts)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::optional<QString> password = prompts.askAdminPassword();
        if (!password)
            return false;
        if (!verifyAdminPassword(*password)) {
            dialogs().beep();
            ShowError(tr("Incorrect password. Try again."));
            continue;
        }
        // A stored key means the password matched its hash. An empty key means the factory
        // password was accepted, which lets in only after the password is changed.
        if (!storedAdminKey().isEmpty())
            return true;
        dialogs().message(MessageTone::Information,
                          tr("The factory administration password must be changed before first use."));
        return ChangeAdminPassword(prompts);
    }
    return false;
}

bool AccessAdmin::ChangeAdminPassword(LoginPrompts& prompts)
{
    const std::optional<NewPasswordEntry> entry = prompts.askNewPassword(tr("Change Administrator Password"));
    if (!entry)
        return false;
    // Checked the same way as the login, so while no key is stored the factory password serves as
    // the old one.
    if (!verifyAdminPassword(entry->oldPassword)) {
        ShowError(tr("Old password does not verify."));
        return false;
    }
    // Without this check, the factory password could be stored as the hashed key and would keep
    // opening the program.
    if (entry->newPassword == kFactoryPassword) {
        ShowError(tr("The new password must differ from the factory password."));
        return false;
    }
    if (!storeAdminPassword(entry->newPassword))
        return false;
    dialogs().message(MessageTone::Information, tr("Password successfully changed."));
    return true;
}

// ---- users ----------------------------------------------------------------------------

void AccessAdmin::HashClearPasswords()
{
    db::Table& t = *m_users;
    // Bound controls are frozen during the walk. On an exception they are re-enabled and the
    // exception passes on.
    t.disableControls();
    try {
        for (t.first(); !t.eof(); t.next()) {
            const QString stored = t.field(tbl::REGS::Password)->asString();
            // Empty passwords stay empty and hashes are left alone, so a second run changes
            // nothing.
            if (stored.isEmpty() || IsPasswordHash(stored))
                continue;
            t.edit();
            // The clear text is hashed as it stands and marked, so the user logs in once with the
            // old password and must then choose another.
            t.field(tbl::REGS::Password)->setValue(MarkMustChange(HashPassword(stored)));
            t.post();
        }
        // Leaves the cursor on the first record.
        t.first();
    } catch (...) {
        t.enableControls();
        throw;
    }
    t.enableControls();
}

// Copies the current record's right fields into m_defaults only. They reach the settings file when
// SaveDefaults runs as the window closes.
void AccessAdmin::SaveAsDefault()
{
    if (m_users->isEmpty()
        || !dialogs().askOkCancel(MessageTone::Question, tr("Make the displayed permissions the default settings?")))
        return;
    for (int right = 0; right < Right::Count; ++right)
        m_defaults.setBit(right, m_users->field(rightField(right))->asBoolean());
}

// Overwrites every right field of the record in edit or insert. Nothing is written until the
// record is posted.
void AccessAdmin::ApplyDefaultRights()
{
    if (!m_users->isEditing())
        return;
    for (int right = 0; right < Right::Count; ++right)
        m_users->field(rightField(right))->setValue(m_defaults.testBit(right));
}

// Returns nullopt when cancelled. Otherwise it returns the answer trimmed and upper-cased, which
// may be empty.
std::optional<QString> AccessAdmin::askUniqueName(const QString& rejected)
{
    dialogs().beep();
    const std::optional<QString> answer =
        dialogs().inputText(tr("Duplicate Username"), tr("Please enter a unique Username"), rejected);
    if (!answer)
        return std::nullopt;
    return trimmedUpper(*answer);
}

// Only a duplicate key is handled here, and any other error fails the post. Cancelling the prompt
// cancels the record and aborts. An empty name aborts but leaves the record in edit or insert.
// Example: posting FLYNN when FLYNN exists prompts with FLYNN filled in, and answering flynn2
// stores FLYNN2 and retries the post.
db::PostErrorAction AccessAdmin::duplicateName(db::Table& t, const db::DbError& error)
{
    if (error.code() != db::ErrorCode::DuplicateKey)
        return db::PostErrorAction::Fail;
    const std::optional<QString> name = askUniqueName(t.field(tbl::REGS::Username)->asString());
    if (!name) {
        t.cancel();
        return db::PostErrorAction::Abort;
    }
    if (name->isEmpty())
        return db::PostErrorAction::Abort;
    // The username is read-only in the window, so the new name goes in through SetLockedField.
    SetLockedField(*t.field(tbl::REGS::Username), *name);
    return db::PostErrorAction::Retry;
}

// Appends and posts a record with the name, an optional pilot number, the default rights and a
// random password stored hashed and marked. Returns the clear password when the post succeeded, or
// when SilentAbort left the record in insert. Returns nullopt when the record was cancelled. Other
// exceptions reach the caller.
std::optional<QString> AccessAdmin::insertUser(const QString& name, const QString& pilotNo)
{
    db::Table& t = *m_users;
    // The clear password exists only in memory from here until showInitialPasswords shows it.
    const QString password = RandomPassword();
    t.append();
    SetLockedField(*t.field(tbl::REGS::Username), name);
    if (!pilotNo.isEmpty())
        SetLockedField(*t.field(tbl::REGS::Pilot_No), pilotNo);
    t.field(tbl::REGS::Password)->setValue(MarkMustChange(HashPassword(password)));
    for (int right = 0; right < Right::Count; ++right)
        t.field(rightField(right))->setValue(m_defaults.testBit(right));
    try {
        t.post();
    } catch (const db::SilentAbort&) {
        // Cancelled at the duplicate prompt, or left in insert for the administrator.
        if (t.state() != db::Table::State::Insert)
            return std::nullopt;
    }
    return password;
}

void AccessAdmin::showInitialPasswords(const QList<std::pair<QString, QString>>& created)
{
    // One "NAME: password" line per created user.
    QStringList lines;
    for (const auto& [name, password] : created)
        lines << name + QStringLiteral(": ") + password;
    dialogs().message(MessageTone::Information,
                      tr("Initial passwords, shown only this once. Give each to its user, who must "
                                     "change it at the first login.\n\n")
                          + lines.join(QLatin1Char('\n')),
                      tr("New User"));
}

// Cancelling or a blank name does nothing. A pending edit is posted first, and if it stays in edit
// no user is appended. The name shown is read back from the record, because the duplicate prompt
// may have replaced it.
void AccessAdmin::NewUser()
{
    const std::optional<QString> answer =
        dialogs().inputText(tr("New User"), tr("Enter a unique Username"));
    if (!answer)
        return;
    const QString name = trimmedUpper(*answer);
    if (name.isEmpty())
        return;
    PostUser();
    if (m_users->isEditing())
        return;
    if (const std::optional<QString> password = insertUser(name, QString()))
        showInitialPasswords({{m_users->field(tbl::REGS::Username)->asString(), *password}});
}

void AccessAdmin::EditUser()
{
    // There is nothing to edit in an empty table, and an edit already under way is kept.
    if (!m_users->isEmpty() && !m_users->isEditing())
        EditWithRetry(*m_users, kLockAttempts, true);
}

void AccessAdmin::DeleteUser()
{
    if (m_users->isEmpty())
        return;
    // The confirmation comes before any lock is tried.
    if (ConfirmErase(tr("the selected User record."), false))
        DeleteWithRetry(*m_users, kLockAttempts, true);
}

void AccessAdmin::CancelEdit()
{
    // Changes are dropped only after confirmation; without an edit nothing happens.
    if (m_users->isEditing() && ConfirmCancelChanges())
        m_users->cancel();
}

void AccessAdmin::PostUser()
{
    if (!m_users->isEditing())
        return;
    // SilentAbort from the duplicate-name handling is swallowed, leaving the record in edit when
    // the name was not resolved. Callers check isEditing afterwards.
    try {
        m_users->post();
    } catch (const db::SilentAbort&) {
    }
}

void AccessAdmin::SetUserPassword(const QString& password)
{
    // Ignored unless a record is in edit or insert. The hash, marked for change at the next login,
    // is written only at post.
    if (m_users->isEditing())
        m_users->field(tbl::REGS::Password)->setValue(MarkMustChange(HashPassword(password)));
}

// Each pilot whose number no user holds yet becomes a user named by the pilot's last name in upper
// case. Pilots without a number are skipped.
void AccessAdmin::AddPilotsToUsers()
{
    if (!dialogs().askOkCancel(MessageTone::Question, tr("Add pilots to user list?")))
        return;
    PostUser();
    if (m_users->isEditing())
        return;
    db::Table& t = *m_users;
    QList<std::pair<QString, QString>> created;
    {
        // The busy cursor lasts until the end of this block, before the passwords are shown.
        BusyCursor busy;
        t.disableControls();
        // The pilot-number index lets findKey look users up by pilot number. The primary index is
        // restored on both exits.
        t.setIndexName(tbl::REGS::Tag_BYPILOT_NO);
        try {
            for (m_pilots->first(); !m_pilots->eof(); m_pilots->next()) {
                const QString pilotNo = m_pilots->field(tbl::PILOTS::Pilot_No)->asString();
                if (pilotNo.isEmpty() || t.findKey({pilotNo}))
                    continue;
                QString name = trimmedUpper(m_pilots->field(tbl::PILOTS::Last_Name)->asString());
                // A blank last name goes to the unique-name prompt with an empty suggestion, and
                // cancelling or an empty answer skips that pilot.
                if (name.isEmpty()) {
                    const std::optional<QString> given = askUniqueName(name);
                    if (!given || given->isEmpty())
                        continue;
                    name = *given;
                }
                const std::optional<QString> password = insertUser(name, pilotNo);
                // A name left unresolved at the duplicate prompt: that pilot is skipped.
                if (t.state() == db::Table::State::Insert)
                    t.cancel();
                else if (password)
                    created.append({t.field(tbl::REGS::Username)->asString(), *password});
            }
        } catch (...) {
            // Any half-made record is cancelled, then the index and controls are restored before
            // rethrowing.
            t.cancel();
            t.setIndexName(tbl::REGS::Tag_PRIMARY);
            t.enableControls();
            throw;
        }
        t.setIndexName(tbl::REGS::Tag_PRIMARY);
        t.enableControls();
    }
    // Every password made in the run is shown in a single message.
    if (!created.isEmpty())
        showInitialPasswords(created);
}

} // namespace wg
