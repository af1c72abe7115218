#pragma once

#include "platform/dialogs/dialogs.h"

#include <QStringList>
#include <QTextStream>

namespace wg::cli {

// The dialogs service of a program without windows: every message is one line on standard
// error, every question is answered No (and said so), no file or folder is picked. The
// progress of long work shows on a terminal only, on one line rewritten in place.
class ConsoleDialogs : public Dialogs {
public:
    ConsoleDialogs(QTextStream& err, const QString& program, bool showProgress);

    // One line: newlines inside the text become spaces.
    void error(const QString& text);
    // How questions are answered: No and Cancel unless a command asks for Yes and OK. Each
    // question is told with its answer.
    void setAnswer(bool yes) { m_answerYes = yes; }
    // These questions are answered No whatever the answer set above: a command typed on purpose
    // is its own confirmation, while its warnings may still be declined.
    void answerNoTo(const QStringList& questions) { m_answeredNo = questions; }

    void message(MessageTone tone, const QString& text, const QString& caption, int helpContext) override;
    bool askYesNo(MessageTone tone, const QString& text, const QString& caption, int helpContext) override;
    bool askOkCancel(MessageTone tone, const QString& text, const QString& caption, int helpContext) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                     bool masked) override;
    std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter) override;
    std::optional<QString> saveFile(const QString& caption, const QString& folder, const QString& proposedName,
                                    const QString& filter) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override;
    void beep() override {}
    void setBusy(bool) override {}

    void showWorking(const QString& caption, const QString& status, bool showProgress, Animation animation,
                     bool showAbort) override;
    void setWorkingCaption(const QString& caption) override;
    void setWorkingStatus(const QString& status) override;
    void setWorkingProgress(int percent) override;
    bool workingCancelled() override { return false; }
    void hideWorking() override;

private:
    void drawProgress();
    void clearProgress();

    QTextStream& m_err;
    QString m_program;
    bool m_showProgress;
    bool m_answerYes = false;
    QStringList m_answeredNo;
    bool m_working = false;
    QString m_caption;
    QString m_status;
    int m_percent = -1;
    qsizetype m_drawn = 0;
};

} // namespace wg::cli
