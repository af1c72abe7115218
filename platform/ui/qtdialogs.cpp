/*
 * Implements the programs' dialogs service with Qt: message boxes and questions in the tones, text
 * input, file and folder pickers, the wait cursor and the progress window. Each box is parented to
 * the active window and titled with the caption or, when that is empty, the application's display
 * name. A help context above zero adds a Help button that opens the help page without closing the
 * box. showWorking pairs the progress window with an InputBlock and hideWorking removes both. The
 * constructor registers the object through setDialogs and the destructor ends any work display
 * before unregistering.
 */
#include "qtdialogs.h"

#include "helpviewer.h"
#include "workingwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace wg::ui {

namespace {
// Null when no window of this application is active, and the dialog is then shown without a
// parent.
QWidget* parentWindow() { return QApplication::activeWindow(); }

QString titleOr(const QString& caption) { return caption.isEmpty() ? QApplication::applicationDisplayName() : caption; }

// Information, and any value outside the listed cases, falls through to the final return.
QMessageBox::Icon iconOf(MessageTone tone)
{
    switch (tone) {
    case MessageTone::Warning:
        return QMessageBox::Warning;
    case MessageTone::Error:
        return QMessageBox::Critical;
    case MessageTone::Question:
        return QMessageBox::Question;
    case MessageTone::Information:
        break;
    }
    return QMessageBox::Information;
}

// The Help button opens the page over the box, which stays up: the button is taken
// out of the box's own handling, which would close it.
int runBox(QMessageBox& box, int helpContext)
{
    // A context of zero or below adds no Help button.
    if (helpContext > 0) {
        auto* help = box.addButton(QMessageBox::Help);
        help->setObjectName(QStringLiteral("btnHelp"));
        // Every earlier receiver of the button's clicked signal is cut off before the help
        // connection is made.
        QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
        // The box is captured by reference, which holds because a click can only arrive while exec
        // is still running on it; the help page is parented to the box.
        QObject::connect(help, &QAbstractButton::clicked, &box, [&box, helpContext] { HelpViewer::show(helpContext, &box); });
    }
    // Returns the standard button code of the button that closed the box.
    return box.exec();
}
} // namespace

QtDialogs::QtDialogs() { setDialogs(this); }

QtDialogs::~QtDialogs()
{
    // The progress window and its input block go first, so no window is left blocked once the
    // service is gone.
    hideWorking();
    setDialogs(nullptr);
}

void QtDialogs::message(MessageTone tone, const QString& text, const QString& caption, int helpContext)
{
    // Only the error tone beeps; warnings, questions and information are silent here.
    if (tone == MessageTone::Error)
        beep();
    QMessageBox box(iconOf(tone), titleOr(caption), text, QMessageBox::Ok, parentWindow());
    runBox(box, helpContext);
}

bool QtDialogs::askYesNo(MessageTone tone, const QString& text, const QString& caption, int helpContext)
{
    QMessageBox box(iconOf(tone), titleOr(caption), text, QMessageBox::Yes | QMessageBox::No, parentWindow());
    box.setDefaultButton(QMessageBox::Yes);
    // Any result other than Yes counts as No.
    return runBox(box, helpContext) == QMessageBox::Yes;
}

bool QtDialogs::askOkCancel(MessageTone tone, const QString& text, const QString& caption, int helpContext)
{
    QMessageBox box(iconOf(tone), titleOr(caption), text, QMessageBox::Ok | QMessageBox::Cancel, parentWindow());
    box.setDefaultButton(QMessageBox::Ok);
    return runBox(box, helpContext) == QMessageBox::Ok;
}

std::optional<QString> QtDialogs::inputText(const QString& caption, const QString& prompt, const QString& initial,
                                            bool masked)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parentWindow(), titleOr(caption), prompt,
                                               masked ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // Cancel gives no value, while an accepted empty entry comes back as an empty string, so
    // callers can tell the two apart.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

QString QtDialogs::qtFilter(const QString& filter)
{
    // Pairs of "description|pattern" become "description (pattern)" entries.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Walks the parts two at a time, and a trailing description without a pattern is dropped; for
    // example "Texts (old)|*.txt;*.log|All|*.*" becomes "Texts (*.txt *.log);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already carries a parenthesised part is cut before its first
        // parenthesis and trimmed, so the patterns are not listed twice.
        entries << (parts[i].contains(QLatin1Char('(')) ? parts[i].left(parts[i].indexOf(QLatin1Char('('))).trimmed()
                                                         : parts[i])
                + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

std::optional<QString> QtDialogs::openFile(const QString& caption, const QString& folder, const QString& filter)
{
    const QString file = QFileDialog::getOpenFileName(parentWindow(), titleOr(caption), folder, qtFilter(filter));
    // The Qt dialog returns an empty name on cancel, which maps to no value.
    return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
}

std::optional<QString> QtDialogs::saveFile(const QString& caption, const QString& folder, const QString& proposedName,
                                           const QString& filter)
{
    // The starting path joins the folder and the proposed name, and the dialog asks nothing when
    // an existing file is chosen.
    const QString file = QFileDialog::getSaveFileName(parentWindow(), titleOr(caption), QDir(folder).filePath(proposedName),
                                                      qtFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite);
    return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
}

std::optional<QString> QtDialogs::chooseFolder(const QString& caption, const QString& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(parentWindow(), titleOr(caption), startFolder);
    return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

void QtDialogs::beep() { QApplication::beep(); }

void QtDialogs::setBusy(bool busy)
{
    // Qt keeps a stack of override cursors: each busy call pushes one, each later false pops one,
    // and a false with none pushed does nothing.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void QtDialogs::showWorking(const QString& caption, const QString& status, bool showProgress, Animation animation,
                            bool showAbort)
{
    // Ends any earlier window and block first, so at most one of each exists.
    hideWorking();
    // The block is made before the progress window exists, so it lists only the windows already
    // visible, and the new window with its Abort still takes input.
    m_inputBlock = std::make_unique<InputBlock>();
    m_working = new WorkingWindow(caption, status, showProgress, animation != Animation::None, showAbort);
    m_working->show();
    // Lets the new window paint before the caller's work starts, without running any queued clicks
    // or keys.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtDialogs::setWorkingCaption(const QString& caption)
{
    // Each setter does nothing when no progress window is up; the guarded pointer also reads null
    // if the window was deleted elsewhere.
    if (m_working)
        m_working->setCaption(caption);
}

void QtDialogs::setWorkingStatus(const QString& status)
{
    if (m_working)
        m_working->setStatus(status);
}

void QtDialogs::setWorkingProgress(int percent)
{
    if (m_working)
        m_working->setProgress(percent);
}

// False whenever no progress window exists.
bool QtDialogs::workingCancelled() { return m_working && m_working->cancelled(); }

void QtDialogs::hideWorking()
{
    // Deleting null does nothing, so a second call changes nothing; resetting the block removes
    // its event filter and frees the older windows again.
    delete m_working;
    m_working = nullptr;
    m_inputBlock.reset();
}

} // namespace wg::ui
