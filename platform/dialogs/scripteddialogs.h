#pragma once

#include "dialogs.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

namespace wg {

// The dialogs service of the tests: records every box and answers from a script.
// A question nobody scripted is answered No (or Cancel) and recorded as unscripted.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        enum class Kind { Message, Question, Input, OpenFile, SaveFile, Folder } kind;
        MessageTone tone = MessageTone::Information;
        QString text;
        QString caption;
        int helpContext = 0; // of messages and questions
    };

    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override { setDialogs(nullptr); }

    void answerYesNo(bool yes) { m_yesNo.push_back(yes); }
    // nullopt scripts a Cancel.
    void answerInput(const std::optional<QString>& text) { m_inputs.push_back(Answer{!text, text.value_or(QString())}); }
    void answerPath(const std::optional<QString>& path) { m_paths.push_back(Answer{!path, path.value_or(QString())}); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    int beeps() const { return m_beeps; }
    int unscripted() const { return m_unscripted; }
    bool busy() const { return m_busyDepth > 0; }
    void clear();

    void message(MessageTone tone, const QString& text, const QString& caption, int helpContext = 0) override;
    bool askYesNo(MessageTone tone, const QString& text, const QString& caption, int helpContext = 0) override;
    // Scripted like Yes/No: a scripted Yes is OK.
    bool askOkCancel(MessageTone tone, const QString& text, const QString& caption, int helpContext = 0) override
    {
        return askYesNo(tone, text, caption, helpContext);
    }
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                     bool masked) override;
    std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter) override;
    std::optional<QString> saveFile(const QString& caption, const QString& folder, const QString& proposedName,
                                    const QString& filter) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override;
    void beep() override { ++m_beeps; }
    void setBusy(bool busy) override { m_busyDepth += busy ? 1 : -1; }
    void showWorking(const QString& caption, const QString& status, bool, Animation, bool) override
    {
        m_working = true;
        m_workingLog << caption;
        if (!status.isEmpty())
            m_workingLog << status;
    }
    // Like the real window, texts for a window that is not shown go nowhere.
    void setWorkingCaption(const QString& caption) override
    {
        if (m_working)
            m_workingLog << caption;
    }
    void setWorkingStatus(const QString& status) override
    {
        if (!m_working)
            return;
        m_workingLog << status;
        if (m_whileWorking)
            m_whileWorking(status);
    }
    void setWorkingProgress(int) override {}
    bool workingCancelled() override { return m_cancelWorking; }
    void hideWorking() override { m_working = false; }

    // What the progress window showed: captions and status lines in order.
    const QStringList& workingLog() const { return m_workingLog; }
    bool workingShown() const { return m_working; }
    void cancelWorking() { m_cancelWorking = true; }
    // Runs at each status line of the progress window, as a user acting while work runs.
    void whileWorking(std::function<void(const QString& status)> action) { m_whileWorking = std::move(action); }

private:
    struct Answer {
        bool cancelled;
        QString text;
    };
    std::optional<QString> next(std::deque<Answer>& answers);
    std::optional<QString> nextPath(Shown::Kind kind, const QString& caption);

    QList<Shown> m_shown;
    std::deque<bool> m_yesNo;
    std::deque<Answer> m_inputs;
    std::deque<Answer> m_paths;
    int m_beeps = 0;
    int m_unscripted = 0;
    int m_busyDepth = 0;
    QStringList m_workingLog;
    bool m_working = false;
    bool m_cancelWorking = false;
    std::function<void(const QString&)> m_whileWorking;
};

} // namespace wg
