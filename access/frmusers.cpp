/*
 * Builds the users window over AccessAdmin. A toolbar holds Exit, Help and a navigator whose
 * insert, edit, delete, cancel and post call AccessAdmin instead of working on the table directly.
 * Beside a grid of usernames sit the username, password and pilot-number edits, the rights check
 * boxes and four command buttons. Every data control binds to the admin's users data source, and
 * that source's stateChanged signal decides which controls take input. The password edit is
 * unbound: its text reaches the record through storePassword when editing finishes, before a
 * navigator post and at close, and closing also disconnects and saves the default rights.
 */
#include "frmusers.h"

#include "accessadmin.h"
#include "logindialogs.h"
#include "datacore/commonroutines.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/helpviewer.h"
#include "schema/tables.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace wg {

namespace {
// No page of its own: the help opens at its contents.
constexpr int kHelpContext = 0;

// Only the Base role, the background of editable areas, changes; the other palette roles are kept.
void setBase(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

// The button is parented to parent and placed in layout. Callers connect clicked themselves.
QPushButton* addButton(QWidget* parent, QLayout* layout, const char* name, const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    layout->addWidget(button);
    return button;
}
} // namespace

TfrmUsers::TfrmUsers(AccessAdmin& admin, LoginPrompts& prompts, QWidget* parent)
    : QMainWindow(parent)
    , m_admin(admin)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(tr("Wingledger Access"));
    // The fields are locked on the table itself, which is why AccessAdmin writes them with
    // SetLockedField. A field that findField cannot find is passed over.
    db::DataSource* users = &admin.usersSource();
    // The name and the pilot number are set by the program, not typed over.
    for (QLatin1StringView field : {tbl::REGS::Username, tbl::REGS::Pilot_No})
        if (db::Field* f = admin.users().findField(field))
            f->setReadOnly(true);

    auto* toolBar = addToolBar(tr("Tools"));
    toolBar->setObjectName(QStringLiteral("tbUsers"));
    toolBar->setMovable(false);
    QAction* exit = toolBar->addAction(tr("Exit"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("actExit"));
    QAction* help = toolBar->addAction(tr("Help"), this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    help->setObjectName(QStringLiteral("actHelp"));
    toolBar->addSeparator();
    m_navigator = new ui::DBNavigator(toolBar);
    m_navigator->setObjectName(QStringLiteral("navUsers"));
    using N = ui::DBNavigator;
    m_navigator->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Insert, N::Delete, N::Edit, N::Post,
                                    N::Cancel, N::Refresh, N::SetBookmark, N::GotoBookmark});
    m_navigator->setSource(users);
    // These handlers stand in for the navigator's own insert, edit, delete and cancel, adding the
    // name prompt, lock retry and confirmations.
    m_navigator->onInsert = [this] { m_admin.NewUser(); };
    m_navigator->onEdit = [this] { m_admin.EditUser(); };
    m_navigator->onDelete = [this] { m_admin.DeleteUser(); };
    m_navigator->onCancel = [this] { m_admin.CancelEdit(); };
    // storePassword does nothing when the text is unchanged, so running it after editingFinished
    // already stored it is harmless.
    m_navigator->onPost = [this] {
        storePassword();
        m_admin.PostUser();
    };
    toolBar->addWidget(m_navigator);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    m_grid = new ui::DBGrid(central);
    m_grid->setObjectName(QStringLiteral("grdUsers"));
    m_grid->setSource(users);
    // The only column is about twenty average characters wide. The grid's maximum width allows 60
    // pixels more than that.
    m_grid->setColumns({{tbl::REGS::Username, tr("Username"), fontMetrics().averageCharWidth() * 20}});
    m_grid->setMaximumWidth(fontMetrics().averageCharWidth() * 20 + 60);
    layout->addWidget(m_grid);

    auto* right = new QVBoxLayout;
    auto* fields = new QGridLayout;
    auto* name = new ui::DBEdit(central);
    name->setObjectName(QStringLiteral("edtUsername"));
    name->bind(users, tbl::REGS::Username);
    fields->addWidget(new QLabel(tr("Username"), central), 0, 0);
    fields->addWidget(name, 1, 0);

    // The stored password is never shown: the edit only takes a new one while editing.
    m_password = new QLineEdit(central);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_password->setMaxLength(15);
    m_password->setToolTip(tr("Type a new password while editing to replace the user's password."));
    SetUpperCaseEntry(m_password);
    // A new password reaches the record when the edit loses focus or Return is pressed, not only
    // at post.
    connect(m_password, &QLineEdit::editingFinished, this, [this] { guarded([this] { storePassword(); }); });
    fields->addWidget(new QLabel(tr("Password"), central), 0, 1);
    fields->addWidget(m_password, 1, 1);

    auto* pilotNo = new ui::DBEdit(central);
    pilotNo->setObjectName(QStringLiteral("edtPilotNo"));
    pilotNo->bind(users, tbl::REGS::Pilot_No);
    pilotNo->setToolTip(tr("The pilot's unique number. Filled in by \"Add Pilots to Users List\"; empty for "
                           "users who are not pilots. Double-click to change it."));
    fields->addWidget(new QLabel(tr("Emp. No./SSN"), central), 0, 2);
    fields->addWidget(pilotNo, 1, 2);
    right->addLayout(fields);
    right->addWidget(buildRights());

    auto* buttons = new QHBoxLayout;
    QPushButton* saveDefault = addButton(central, buttons, "btnSaveDefault", tr("Save as Default"),
                                         tr("Make the displayed permissions the default for new Usernames"));
    // Save as Default changes only the in-memory defaults. closeEvent writes them to the file.
    connect(saveDefault, &QPushButton::clicked, this, [this] { guarded([this] { m_admin.SaveAsDefault(); }); });
    m_setDefault = addButton(central, buttons, "btnSetDefault", tr("Set Default Permissions"),
                             tr("Assign default permissions to the user."));
    // Enabled only while editing, as stateChanged sets it, and ApplyDefaultRights checks this
    // again itself.
    connect(m_setDefault, &QPushButton::clicked, this, [this] { guarded([this] { m_admin.ApplyDefaultRights(); }); });
    QPushButton* addPilots = addButton(central, buttons, "btnAddPilots", tr("Add Pilots to Users List"),
                                       tr("Update user list to include all pilots."));
    connect(addPilots, &QPushButton::clicked, this, [this] { guarded([this] { m_admin.AddPilotsToUsers(); }); });
    QPushButton* adminPassword =
        addButton(central, buttons, "btnAdminPassword", tr("Change System Administration Password"),
                  tr("Change the password used to gain access to this program."));
    connect(adminPassword, &QPushButton::clicked, this, [this] { guarded([this] { m_admin.ChangeAdminPassword(m_prompts); }); });
    right->addLayout(buttons);
    layout->addLayout(right);
    setCentralWidget(central);

    connect(users, &db::DataSource::stateChanged, this, &TfrmUsers::stateChanged);
    // Called once here so the controls start in the right state before any signal arrives.
    stateChanged();
}

// Lays the five right groups out in a grid and fills each one with a bound check box for every
// right of that group, in right order. Rights whose boxEnabled is false get their box inside a
// disabled holder, so it shows the field's value but cannot be clicked.
QWidget* TfrmUsers::buildRights()
{
    auto* panel = new QWidget(this);
    auto* columns = new QGridLayout(panel);
    columns->setContentsMargins(0, 0, 0, 0);
    // Aircraft in the first column, the other four groups two by two beside it.
    const struct {
        RightGroup group;
        const char* name;
        // A rowSpan of 2 lets Aircraft fill the first column's height beside two stacked groups.
        int row, column, rowSpan;
    } placement[] = {
        {RightGroup::Aircraft, "grpAircraft", 0, 0, 2},
        {RightGroup::Pilot, "grpPilot", 0, 1, 1},
        {RightGroup::Flight, "grpFlight", 1, 1, 1},
        {RightGroup::Reporting, "grpReporting", 0, 2, 1},
        {RightGroup::Other, "grpOther", 1, 2, 1},
    };
    for (const auto& place : placement) {
        auto* box = new QGroupBox(rightGroupCaption(place.group), panel);
        box->setObjectName(QString::fromLatin1(place.name));
        auto* list = new QVBoxLayout(box);
        for (int right = 0; right < Right::Count; ++right) {
            const RightInfo& info = rightInfo(right);
            if (info.group != place.group)
                continue;
            auto* check = new ui::DBCheckBox(rightCaption(right), box);
            check->setObjectName(QStringLiteral("chk") + rightField(right));
            check->bind(&m_admin.usersSource(), rightField(right));
            if (info.boxEnabled) {
                list->addWidget(check);
                continue;
            }
            // The box follows its field but is never ticked by hand: its holder stays disabled.
            auto* holder = new QWidget(box);
            auto* holderLayout = new QHBoxLayout(holder);
            holderLayout->setContentsMargins(0, 0, 0, 0);
            // The box, created in the group box, is moved into the holder so that the holder's
            // disabled state applies to it.
            check->setParent(holder);
            holderLayout->addWidget(check);
            holder->setEnabled(false);
            list->addWidget(holder);
        }
        list->addStretch();
        columns->addWidget(box, place.row, place.column, place.rowSpan, 1);
    }
    return panel;
}

// The editable look and the password entry follow whether the users table is active and in edit or
// insert. Leaving edit clears any typed text, so it is not stored into the next record edited.
void TfrmUsers::stateChanged()
{
    db::Table& users = m_admin.users();
    const bool editing = users.isActive() && users.isEditing();
    // In edit this is the application's normal base colour; otherwise the browse colour marks the
    // controls as read-only.
    const QColor colour = editing ? QApplication::palette().color(QPalette::Base) : ui::browseColour();
    setBase(m_grid, colour);
    setBase(m_password, colour);
    m_password->setReadOnly(!editing);
    if (!editing)
        m_password->clear();
    m_setDefault->setEnabled(editing);
}

void TfrmUsers::storePassword()
{
    // Only a changed, non-empty text is stored, and only while in edit, so an empty box keeps the
    // user's password.
    if (!m_password->isModified() || m_password->text().isEmpty() || !m_admin.users().isEditing())
        return;
    m_admin.SetUserPassword(m_password->text());
    // Clearing the flag keeps a second call, such as the one before post, from hashing and storing
    // the text again.
    m_password->setModified(false);
}

// A typed password is put into the record before Disconnect posts the pending edit, and the
// defaults are written after that. The close is always accepted.
void TfrmUsers::closeEvent(QCloseEvent* event)
{
    guarded([this] { storePassword(); });
    m_admin.Disconnect();
    m_admin.SaveDefaults();
    event->accept();
}

} // namespace wg
