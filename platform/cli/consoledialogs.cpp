/*
 * Answers the program's dialog calls on a text stream. Messages and questions each become one line
 * prefixed with the program name, and pickers and text input return no value. The working
 * indicator is a single line redrawn in place with carriage returns. error writes every message
 * line; it erases the progress line first and redraws it afterwards, so messages and progress
 * never share a line.
 */
#include "consoledialogs.h"

#include <QCoreApplication>

namespace wg::cli {

ConsoleDialogs::ConsoleDialogs(QTextStream& err, const QString& program, bool showProgress)
    : m_err(err)
    , m_program(program)
    , m_showProgress(showProgress)
{
}

void ConsoleDialogs::error(const QString& text)
{
    clearProgress();
    // simplified turns newlines and runs of whitespace into single spaces, which keeps each
    // message on one line.
    QString line = text.simplified();
    m_err << m_program << ": " << line << '\n';
    m_err.flush();
    drawProgress();
}

void ConsoleDialogs::message(MessageTone, const QString& text, const QString&, int) { error(text); }

bool ConsoleDialogs::askYesNo(MessageTone, const QString& text, const QString&, int)
{
    // The exclusion list matches whole question texts exactly. askOkCancel does not consult it.
    const bool yes = m_answerYes && !m_answeredNo.contains(text);
    error(text + QLatin1Char(' ')
          + (yes ? QCoreApplication::translate("ConsoleDialogs", "[answered Yes]")
                 : QCoreApplication::translate("ConsoleDialogs", "[answered No]")));
    return yes;
}

bool ConsoleDialogs::askOkCancel(MessageTone, const QString& text, const QString&, int)
{
    error(text + QLatin1Char(' ')
          + (m_answerYes ? QCoreApplication::translate("ConsoleDialogs", "[answered OK]")
                         : QCoreApplication::translate("ConsoleDialogs", "[answered Cancel]")));
    return m_answerYes;
}

std::optional<QString> ConsoleDialogs::inputText(const QString&, const QString&, const QString&, bool) { return {}; }

std::optional<QString> ConsoleDialogs::openFile(const QString&, const QString&, const QString&) { return {}; }

std::optional<QString> ConsoleDialogs::saveFile(const QString&, const QString&, const QString&, const QString&)
{
    return {};
}

std::optional<QString> ConsoleDialogs::chooseFolder(const QString&, const QString&) { return {}; }

void ConsoleDialogs::showWorking(const QString& caption, const QString& status, bool, Animation, bool)
{
    m_working = true;
    m_caption = caption;
    m_status = status;
    // -1 shows no percentage until setWorkingProgress gives one.
    m_percent = -1;
    drawProgress();
}

void ConsoleDialogs::setWorkingCaption(const QString& caption)
{
    m_caption = caption;
    drawProgress();
}

void ConsoleDialogs::setWorkingStatus(const QString& status)
{
    m_status = status;
    drawProgress();
}

void ConsoleDialogs::setWorkingProgress(int percent)
{
    // An unchanged percentage does not rewrite the line.
    if (percent == m_percent)
        return;
    m_percent = percent;
    drawProgress();
}

void ConsoleDialogs::hideWorking()
{
    clearProgress();
    m_working = false;
}

void ConsoleDialogs::drawProgress()
{
    if (!m_showProgress || !m_working)
        return;
    QString line = m_caption;
    if (!m_status.isEmpty())
        line += QLatin1Char(' ') + m_status;
    if (m_percent >= 0)
        line += QStringLiteral(" %1%").arg(m_percent);
    // The line is cut to 79 characters.
    line = line.simplified().left(79);
    // Padding to the length last drawn blanks what a longer earlier line left: drawing 20
    // characters after 30 writes 10 spaces after the new text.
    m_err << '\r' << line.leftJustified(m_drawn);
    m_drawn = line.size();
    m_err.flush();
}

void ConsoleDialogs::clearProgress()
{
    // A zero length means nothing is on screen, so error and hideWorking write nothing here.
    if (m_drawn == 0)
        return;
    m_err << '\r' << QString(m_drawn, QLatin1Char(' ')) << '\r';
    m_drawn = 0;
    m_err.flush();
}

} // namespace wg::cli
