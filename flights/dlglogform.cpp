/*
 * Picks the log form template, a .rtm file in the program folder, and stores the choice in
 * Options().LogFormTemplate. It loads that template into m_template and either opens it in the
 * report designer or renders a flight's rows with it for preview or printing. The combo lists the
 * template base names in upper case, and choosing one saves the options and reloads. Modify and
 * Preview are enabled only while a template is loaded. CloseForIdle closes whichever window is in
 * front: the preview, the designer or the dialog itself.
 */
#include "dlglogform.h"

#include "logformrows.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/report/bandlayout.h"
#include "platform/report/reportpreview.h"
#include "reports/customreportrunner.h"
#include "reports/frmreportdesigner.h"
#include "reports/templatexml.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace wg {

namespace {

// The template file of a name, whatever the letter case of its extension.
QString templateFile(const QString& name)
{
    // Names compare case-insensitively on the complete base name, and the first match in entryList
    // order wins. An empty result makes loadTemplate report failure.
    const QDir program(os::Folders::programFolder());
    for (const QString& file : program.entryList({QStringLiteral("*.rtm")}, QDir::Files))
        if (QFileInfo(file).completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return program.filePath(file);
    return {};
}

// The columns the log form's data offers, for the designer.
QList<std::pair<QString, QString>> designColumns(TdmOps& ops)
{
    QList<std::pair<QString, QString>> columns;
    // Each column name serves as both key and display text.
    for (const QString& column : LogFormRows::columns(*ops.adcOps()))
        columns.append({column, column});
    return columns;
}

} // namespace

TdlgLogForm::TdlgLogForm(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_templates(new QComboBox(this))
    , m_modify(new QPushButton(tr("Modify"), this))
    , m_previewButton(new QPushButton(tr("Preview"), this))
{
    setObjectName(QStringLiteral("dlgLogForm"));
    setWindowTitle(tr("Flight Log Form Designer"));
    m_templates->setObjectName(QStringLiteral("cbxTemplate"));
    m_modify->setObjectName(QStringLiteral("btnModify"));
    m_previewButton->setObjectName(QStringLiteral("btnPreview"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(tr("Template File"), m_templates);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->addButton(m_modify, QDialogButtonBox::ActionRole);
    buttons->addButton(m_previewButton, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_modify, &QPushButton::clicked, this, [this] { guarded([this] { modifyTemplate(); }); });
    connect(m_previewButton, &QPushButton::clicked, this,
            [this] { guarded([this] { printFlight(QString(), Destination::Screen); }); });
    layout->addWidget(buttons);
    // The combo is filled, with signals blocked, before the change signal is connected. Building
    // the dialog therefore never calls chooseTemplate or saves the options, and loadTemplate loads
    // the template explicitly.
    fillTemplates();
    connect(m_templates, &QComboBox::currentTextChanged, this, [this](const QString& name) { chooseTemplate(name); });
    loadTemplate();
    setMinimumWidth(380);
}

TdlgLogForm::~TdlgLogForm() = default;

QStringList TdlgLogForm::templateNames()
{
    QStringList names;
    for (const QString& file : QDir(os::Folders::programFolder()).entryList({QStringLiteral("*.rtm")}, QDir::Files, QDir::Name))
        names << QFileInfo(file).completeBaseName().toUpper();
    return names;
}

void TdlgLogForm::fillTemplates()
{
    const QSignalBlocker quiet(m_templates);
    m_templates->clear();
    m_templates->addItems(templateNames());
    // The stored name is upper-cased to match the listed names. If no name matches, findText gives
    // -1 and the combo shows no selection.
    m_templates->setCurrentIndex(m_templates->findText(Options().LogFormTemplate.toUpper()));
}

void TdlgLogForm::chooseTemplate(const QString& name)
{
    // Empty text, such as when nothing is selected, is ignored so the stored template name is
    // never blanked.
    if (name.isEmpty())
        return;
    Options().LogFormTemplate = name;
    // A failed save is reported through guarded, but the chosen template is still loaded.
    guarded([this] { SaveOptions(m_ops); });
    loadTemplate();
}

bool TdlgLogForm::loadTemplate()
{
    const QString name = Options().LogFormTemplate;
    const QString path = templateFile(name);
    // m_loaded is reset first, so a failure at any step leaves both buttons disabled and turns
    // printFlight and modifyTemplate into no-ops.
    m_loaded = false;
    QFile file(path);
    // A missing file or a failed open beeps and names the template. A parse exception shows only
    // its own text, without a beep.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        try {
            m_template = TemplateXml::Read(file.readAll());
            m_loaded = true;
        } catch (const std::exception& e) {
            dialogs().message(MessageTone::Error, QString::fromUtf8(e.what()));
        }
    } else {
        dialogs().beep();
        dialogs().message(MessageTone::Error, tr("Unable to loadlog form template file (%1).").arg(name));
    }
    m_modify->setEnabled(m_loaded);
    m_previewButton->setEnabled(m_loaded);
    return m_loaded;
}

std::shared_ptr<report::Document> TdlgLogForm::document(const QString& logNo) const
{
    const auto rows = LogFormRows::read(*m_ops.adcOps(), logNo);
    // With no rows, a message is shown and null is returned; printFlight and the designer's
    // preview get null.
    if (rows->size() == 0) {
        dialogs().message(MessageTone::Information, CustomReportRunner::tr("Nothing to print!"));
        return nullptr;
    }
    // The document takes its page from the template's layout and its title from the template.
    // Bands are laid out with today's local date.
    const auto layout = CustomReportRunner::Layout(m_template, Options(), {});
    auto document = std::make_shared<report::Document>(layout->page, m_template.title);
    report::BandLayout(*document, os::Clock::nowLocal().date()).run(*layout, *rows);
    return document;
}

void TdlgLogForm::printFlight(const QString& logNo, Destination destination)
{
    if (!m_loaded)
        return;
    std::shared_ptr<report::Document> form;
    {
        // The busy cursor lasts only while the document is built, so it is gone before the preview
        // or printing starts.
        BusyCursor busy;
        form = document(logNo);
    }
    if (!form)
        return;
    if (destination == Destination::Printer) {
        // A temporary, unshown preview object does the printing.
        report::ReportPreview(form).print();
        return;
    }
    // The preview is its own window, application-modal and deleted when closed, and it opens
    // maximized and fitted to the page width.
    m_preview = new report::ReportPreview(form, this);
    m_preview->setWindowFlag(Qt::Window);
    m_preview->setWindowModality(Qt::ApplicationModal);
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    m_preview->showMaximized();
    m_preview->zoomToWidth();
}

void TdlgLogForm::modifyTemplate()
{
    // Both a loaded template and the right to modify are needed. A file that cannot be opened ends
    // the call silently.
    if (!m_loaded || !CheckRight(m_ops, Right::CRMod))
        return;
    const QString path = templateFile(Options().LogFormTemplate);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    DesignSource source{tr("Flight Log Form"), Options().LogFormTemplate, file.readAll(),
                        [path](const QByteArray& data) {
                            // QSaveFile replaces the template only on commit, so a failed open,
                            // short write or failed commit leaves the old file in place and throws
                            // with the path.
                            QSaveFile out(path);
                            if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
                                throw std::runtime_error(
                                    tr("The template file %1 cannot be written.").arg(QDir::toNativeSeparators(path)).toStdString());
                        },
                        designColumns(m_ops),
                        [this](const CustomTemplate& t) {
                            // The designer's template is swapped in just for this preview. The
                            // scope guard puts the loaded one back even if document throws, and
                            // the empty log number goes to LogFormRows::read.
                            const CustomTemplate kept = std::exchange(m_template, t);
                            const auto restore = qScopeGuard([this, kept] { m_template = kept; });
                            return document(QString());
                        }};
    // The file is closed before the designer runs, because the save callback rewrites the same
    // path.
    file.close();
    static const DataDictionary kNoDictionary;
    TfrmReportDesigner designer(m_ops, std::move(source), kNoDictionary, this);
    // The pointer lets CloseForIdle reach the designer while exec runs.
    m_designer = &designer;
    designer.exec();
    // The list and template are reloaded from disk so any saves made in the designer take effect.
    fillTemplates();
    loadTemplate();
}

void TdlgLogForm::CloseForIdle()
{
    if (m_preview)
        m_preview->close();
    else if (m_designer)
        m_designer->CloseForIdle();
    else
        reject();
}

} // namespace wg
