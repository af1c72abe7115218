#pragma once

#include "inputblock.h"
#include "platform/dialogs/dialogs.h"

#include <QPointer>
#include <memory>

namespace wg::ui {

class WorkingWindow;

// The dialogs service of the programs: Qt message boxes in the three tones with their
// beeps, questions, input, file and folder dialogs, the hourglass and the progress
// window.
class QtDialogs final : public Dialogs {
public:
    QtDialogs();
    ~QtDialogs() override;

    void message(MessageTone tone, const QString& text, const QString& caption, int helpContext = 0) override;
    bool askYesNo(MessageTone tone, const QString& text, const QString& caption, int helpContext = 0) override;
    bool askOkCancel(MessageTone tone, const QString& text, const QString& caption, int helpContext = 0) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                     bool masked) override;
    std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter) override;
    std::optional<QString> saveFile(const QString& caption, const QString& folder, const QString& proposedName,
                                    const QString& filter) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override;
    void beep() override;
    void setBusy(bool busy) override;

    void showWorking(const QString& caption, const QString& status, bool showProgress, Animation animation,
                     bool showAbort) override;
    void setWorkingCaption(const QString& caption) override;
    void setWorkingStatus(const QString& status) override;
    void setWorkingProgress(int percent) override;
    bool workingCancelled() override;
    void hideWorking() override;

    // "Wingledger|*.WGM|All Files|*.*" in the original notation, as a Qt filter.
    static QString qtFilter(const QString& filter);

private:
    QPointer<WorkingWindow> m_working;
    // The windows behind the progress window take no input while it is up.
    std::unique_ptr<InputBlock> m_inputBlock;
};

} // namespace wg::ui
