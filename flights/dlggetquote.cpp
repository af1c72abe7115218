/*
 * Lets the user pick a quote file, lists its quotes by title, and shows the airport identifiers of
 * the selected quote. On OK it turns those identifiers into a route matched against the airport
 * list. The file path is read from the settings file at construction and written back in done.
 * readFile fills the quote list and stores each quote's record number on its item. Selecting a row
 * runs showQuote, which reopens the file to read that record's airports. accept succeeds only if
 * matchAirports runs through without failure.
 */
#include "dlggetquote.h"

#include "quotefile.h"
#include "lists/missingairport.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/folders.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/iniout.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace wg {

namespace {
constexpr int kHelpContext = 1028;
const QString kSection = QStringLiteral("dlgGetQuote");
const QString kKey = QStringLiteral("QuoteFile");
} // namespace

TdlgGetQuote::TdlgGetQuote(MissingAirport& airports, QWidget* parent)
    : QDialog(parent)
    , m_missing(airports)
    , m_settings(new ui::TIniOut(this))
    , m_file(new QLineEdit(this))
    , m_quotes(new QListWidget(this))
    , m_airports(new QListWidget(this))
{
    setObjectName(QStringLiteral("dlgGetQuote"));
    setWindowTitle(tr("Import Quote"));
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Quote File"), this), 0, 0, 1, 2);
    m_file->setReadOnly(true);
    layout->addWidget(m_file, 1, 0);
    auto* browse = new QPushButton(tr("..."), this);
    browse->setObjectName(QStringLiteral("btnQuoteFile"));
    browse->setMaximumWidth(32);
    connect(browse, &QPushButton::clicked, this, &TdlgGetQuote::chooseFile);
    layout->addWidget(browse, 1, 1);
    layout->addWidget(new QLabel(tr("Available Quotes"), this), 2, 0);
    layout->addWidget(new QLabel(tr("Selected Route"), this), 2, 2);
    m_quotes->setObjectName(QStringLiteral("lbxQuotes"));
    m_quotes->setMinimumWidth(280);
    layout->addWidget(m_quotes, 3, 0, 1, 2);
    m_airports->setObjectName(QStringLiteral("lbxRoute"));
    m_airports->setMaximumWidth(110);
    m_airports->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_airports, 3, 2);
    connect(m_quotes, &QListWidget::currentRowChanged, this, &TdlgGetQuote::showQuote);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgGetQuote::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgGetQuote::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons, 4, 0, 1, 3);

    // With no stored path, the default is Quotefil.eqf in the program folder.
    const QString remembered = m_settings->readText(
        kSection, kKey, QDir(os::Folders::programFolder()).filePath(QStringLiteral("Quotefil.eqf")));
    // The remembered path is read even when unreadable, so the line edit shows it and the file
    // chooser opens in its folder. An unreadable file opens the chooser during construction.
    readFile(remembered);
    if (!QuoteFile(remembered).readable())
        chooseFile();
}

TdlgGetQuote::~TdlgGetQuote() = default;

void TdlgGetQuote::chooseFile()
{
    // The chooser starts in the folder of the file shown. Cancelling yields no path and leaves the
    // current file and lists unchanged.
    const std::optional<QString> path =
        dialogs().openFile(tr("Quote File"), QFileInfo(m_file->text()).absolutePath(),
                           tr("Ettaquote Quote File (*.eqf)|*.eqf|All Files|*.*"));
    if (path)
        readFile(*path);
}

void TdlgGetQuote::readFile(const QString& path)
{
    // The path is shown with native separators; showQuote and done convert it back with
    // fromNativeSeparators.
    m_file->setText(QDir::toNativeSeparators(path));
    m_quotes->clear();
    m_airports->clear();
    for (const QuoteTitle& quote : QuoteFile(path).titles()) {
        auto* item = new QListWidgetItem(quote.title, m_quotes);
        // The record number is kept in UserRole so showQuote can fetch that quote's airports
        // later. An empty or unreadable file leaves both lists empty.
        item->setData(Qt::UserRole, quote.record);
    }
    // Setting row 0 emits currentRowChanged, which runs showQuote, so the first quote's airports
    // appear at once.
    if (m_quotes->count() > 0)
        m_quotes->setCurrentRow(0);
}

void TdlgGetQuote::showQuote()
{
    m_airports->clear();
    // With no current quote, the airport list stays empty.
    if (const QListWidgetItem* item = m_quotes->currentItem())
        m_airports->addItems(QuoteFile(QDir::fromNativeSeparators(m_file->text())).airports(item->data(Qt::UserRole).toInt()));
}

void TdlgGetQuote::accept()
{
    // The route is cleared first, so it holds only the result of this attempt, even after an
    // earlier failed OK.
    m_route.clear();
    if (guarded([this] { matchAirports(); }))
        QDialog::accept();
}

void TdlgGetQuote::matchAirports()
{
    // Identifiers are matched in list order. MatchQuoteAirport gets a predicate that asks
    // m_missing whether a candidate is listed, and an empty result means no match.
    for (int row = 0; row < m_airports->count(); ++row) {
        const QString id = m_airports->item(row)->text();
        QString found = MatchQuoteAirport(id, [this](const QString& candidate) { return m_missing.listed(candidate); });
        // Answering No leaves the identifier out of the route, as does an add that returns empty.
        // The route can therefore be shorter than the airport list.
        if (found.isEmpty()
            && dialogs().askYesNo(MessageTone::Information,
                                  tr("Identifier [%1] is not in the airports list. Do you wish to add it? (If ID is a "
                                     "enroute fix, click No)")
                                      .arg(id)))
            found = m_missing.add(id, this);
        if (!found.isEmpty())
            m_route << found;
    }
}

void TdlgGetQuote::done(int result)
{
    // Runs on OK, Cancel and idle close alike, since all of them end in done.
    m_settings->writeText(kSection, kKey, QDir::fromNativeSeparators(m_file->text()));
    QDialog::done(result);
}

void TdlgGetQuote::CloseForIdle() { reject(); }

} // namespace wg
