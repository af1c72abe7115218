/*
 * Builds the data-location dialog: a path field with a browse button, a folder tree over the local
 * file system, and a list of the tables in the selected folder. A finished edit or a browsed
 * folder goes through changeDataPath, which validates the path, stores it in the ops object and
 * under the alias, then moves the tree to it. Moving the tree's current item refills the table
 * list through listTables. Without the right to change the path, the field is read-only and the
 * browse button is off.
 */
#include "datafolderdialog.h"

#include "dataconnection.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "dbstructure/aliasregistry.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/folders.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/helpviewer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace wg {

namespace {
constexpr int kHelpContext = 1016;
}

TfrmDBMaint::TfrmDBMaint(TdmOps& ops, bool mayChangePath, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
{
    setObjectName(QStringLiteral("frmDBMaint"));
    setWindowTitle(tr("Data File Location"));
    auto* layout = new QGridLayout(this);

    layout->addWidget(new QLabel(tr("Data Path"), this), 0, 0);
    m_path = new QLineEdit(ops.DataPath, this);
    m_path->setObjectName(QStringLiteral("edtDataPath"));
    m_path->setReadOnly(!mayChangePath);
    QPalette palette = m_path->palette();
    // A read-only field gets the read-only colour; an editable one takes the base colour from the
    // application palette.
    palette.setColor(QPalette::Base, mayChangePath ? QApplication::palette().color(QPalette::Base) : ui::readOnlyColour());
    m_path->setPalette(palette);
    layout->addWidget(m_path, 0, 1);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("btnBrowseFolder"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setEnabled(mayChangePath);
    layout->addWidget(m_browse, 0, 2);

    auto* files = new QLabel(tr("Database Files"), this);
    layout->addWidget(files, 1, 0, 1, 3);
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The model is rooted at the file-system root and filtered to directories without the . and ..
    // entries, so any local folder can be reached in the tree.
    m_folders->setRootPath(QDir::rootPath());
    m_directory = new QTreeView(this);
    m_directory->setObjectName(QStringLiteral("lstDirectory"));
    m_directory->setModel(m_folders);
    // Only the name column stays visible; every other column the model offers is hidden.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_directory->hideColumn(column);
    m_directory->header()->hide();
    layout->addWidget(m_directory, 2, 0, 1, 2);
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("lstFiles"));
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_files, 2, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* exit = buttons->addButton(tr("Exit"), QDialogButtonBox::AcceptRole);
    exit->setObjectName(QStringLiteral("btnClose"));
    auto* help = buttons->addButton(QDialogButtonBox::Help);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons, 3, 0, 1, 3);

    connect(m_path, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when focus leaves the field; clearing the modified flag first
        // keeps a later focus change without new typing from applying the same text again.
        if (m_path->isModified()) {
            m_path->setModified(false);
            changeDataPath(m_path->text());
        }
    });
    connect(m_browse, &QToolButton::clicked, this, [this] {
        QString folder;
        if (BrowseForDataFolder(folder))
            changeDataPath(folder);
    });
    connect(m_directory->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { listTables(m_folders->filePath(index)); });
    showFolder(ops.DataPath);
    resize(560, 380);
}

void TfrmDBMaint::changeDataPath(const QString& path)
{
    const QString typed = path.trimmed();
    // A server URI is compared as typed and a folder after AddPathDelimiter, so re-entering the
    // current folder without its trailing separator changes nothing.
    const QString asTyped = db::Connection::isServerUri(typed) ? typed : AddPathDelimiter(typed);
    if (asTyped == m_ops.DataPath)
        return;
    const std::optional<QString> newPath = ValidateDataPath(typed);
    // A refused path gives no value, and the field goes back to the current path.
    if (!newPath) {
        m_path->setText(m_ops.DataPath);
        return;
    }
    m_pathChanged = true;
    m_ops.DataPath = *newPath;
    // The alias is written at once, so the new location holds whatever the dialog does next; the
    // caller learns of it through pathChanged().
    SetAliasPath(kDataAlias, *newPath, TableType::ADT);
    m_path->setText(*newPath);
    showFolder(*newPath);
}

void TfrmDBMaint::showFolder(const QString& folder)
{
    if (!IsLocalPath(folder) || !QFileInfo(folder).isDir())
        return; // a folder that cannot be shown is ignored
    // QDir normalises the path, so a folder ending in a separator still maps to its node in the
    // tree.
    const QModelIndex index = m_folders->index(QDir(folder).absolutePath());
    m_directory->setCurrentIndex(index);
    m_directory->scrollTo(index);
    listTables(folder);
}

void TfrmDBMaint::listTables(const QString& folder)
{
    m_files->clear();
    // Only a folder that holds a database is opened: looking must not create one.
    if (!QFileInfo::exists(QDir(folder).filePath(db::Connection::databaseFileName())))
        return;
    try {
        // Tables are read through a separate connection to the folder, closed when it leaves
        // scope. An error leaves the list empty, or holding the names added before the error.
        const auto connection = db::Connection::openLocalFolder(folder);
        for (const QString& table : db::schema::tableNames(*connection))
            m_files->addItem(table + QStringLiteral(".ADT"));
    } catch (const std::exception&) {
    }
}

} // namespace wg
