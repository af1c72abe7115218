/*
 * Implements the recording side of the test dialogs service: each box call appends a Shown entry
 * to m_shown, then questions, inputs and path choices pop the next scripted answer from their own
 * queue. Open, save and folder choices share m_paths, so their answers are consumed in call order
 * across all three kinds. An empty queue yields No or nullopt and counts one unscripted call.
 */
#include "scripteddialogs.h"

namespace wg {

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Shown& s : m_shown)
        result << s.text;
    return result;
}

// Resets records, pending scripts and counters, but leaves the busy depth, the working and cancel
// flags and the whileWorking action as they are.
void ScriptedDialogs::clear()
{
    m_shown.clear();
    m_yesNo.clear();
    m_inputs.clear();
    m_paths.clear();
    m_beeps = 0;
    m_unscripted = 0;
    m_workingLog.clear();
}

void ScriptedDialogs::message(MessageTone tone, const QString& text, const QString& caption, int helpContext)
{
    m_shown.append(Shown{Shown::Kind::Message, tone, text, caption, helpContext});
}

bool ScriptedDialogs::askYesNo(MessageTone tone, const QString& text, const QString& caption, int helpContext)
{
    m_shown.append(Shown{Shown::Kind::Question, tone, text, caption, helpContext});
    if (m_yesNo.empty()) {
        ++m_unscripted;
        return false;
    }
    const bool answer = m_yesNo.front();
    m_yesNo.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::next(std::deque<Answer>& answers)
{
    if (answers.empty()) {
        ++m_unscripted;
        return std::nullopt;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    // A scripted Cancel is consumed like any answer and returns nullopt, the value an empty queue
    // also gives; only m_unscripted tells them apart.
    if (answer.cancelled)
        return std::nullopt;
    return answer.text;
}

std::optional<QString> ScriptedDialogs::inputText(const QString& caption, const QString& prompt, const QString&, bool)
{
    m_shown.append(Shown{Shown::Kind::Input, MessageTone::Question, prompt, caption});
    return next(m_inputs);
}

std::optional<QString> ScriptedDialogs::nextPath(Shown::Kind kind, const QString& caption)
{
    m_shown.append(Shown{kind, MessageTone::Question, caption, caption});
    return next(m_paths);
}

std::optional<QString> ScriptedDialogs::openFile(const QString& caption, const QString&, const QString&)
{
    return nextPath(Shown::Kind::OpenFile, caption);
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& caption, const QString&, const QString&, const QString&)
{
    return nextPath(Shown::Kind::SaveFile, caption);
}

std::optional<QString> ScriptedDialogs::chooseFolder(const QString& caption, const QString&)
{
    return nextPath(Shown::Kind::Folder, caption);
}

} // namespace wg
