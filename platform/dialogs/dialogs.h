#pragma once

#include <QString>
#include <optional>

namespace wg {

enum class MessageTone { Information, Warning, Error, Question };

// Every message, question, input and file dialog of the programs goes through this
// service. The programs install the Qt one; tests install a scripted one, so no test
// ever waits on a modal box. Rules use it without depending on widgets.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A box given a help context (above 0) has a Help button that opens that help page
    // and leaves the box up.
    virtual void message(MessageTone tone, const QString& text, const QString& caption = {}, int helpContext = 0) = 0;
    virtual bool askYesNo(MessageTone tone, const QString& text, const QString& caption = {}, int helpContext = 0) = 0;
    // OK and Cancel: true on OK.
    virtual bool askOkCancel(MessageTone tone, const QString& text, const QString& caption = {}, int helpContext = 0) = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& initial = {}, bool masked = false) = 0;
    virtual std::optional<QString> openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual std::optional<QString> saveFile(const QString& caption, const QString& folder, const QString& proposedName,
                                            const QString& filter) = 0;
    virtual std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) = 0;
    virtual void beep() = 0;
    // The hourglass cursor while long work runs.
    virtual void setBusy(bool busy) = 0;

    // The progress window of long work: one at a time, shown until hidden.
    enum class Animation { None = 0, Search = 1 };
    virtual void showWorking(const QString& caption, const QString& status, bool showProgress, Animation animation,
                             bool showAbort) = 0;
    virtual void setWorkingCaption(const QString& caption) = 0;
    virtual void setWorkingStatus(const QString& status) = 0;
    virtual void setWorkingProgress(int percent) = 0;
    // True once the user pressed "Abort".
    virtual bool workingCancelled() = 0;
    virtual void hideWorking() = 0;
};

// The installed service; until one is installed, messages go to the log and every
// question is answered No or Cancel.
Dialogs& dialogs();
// Installs a service (not owned); nullptr restores the logging one.
void setDialogs(Dialogs* service);

// Shows the hourglass for the life of the object.
class BusyCursor {
public:
    BusyCursor() { dialogs().setBusy(true); }
    ~BusyCursor() { dialogs().setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace wg
