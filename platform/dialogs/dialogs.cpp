/*
 * Supplies the fallback dialogs service and the accessor every caller goes through. LoggingDialogs
 * writes messages and questions to the Qt warning log, answers each Yes/No and OK/Cancel with
 * false and each text, file or folder request with nullopt, and ignores the busy cursor and
 * progress window, whose cancel flag it never raises. dialogs() returns the installed service
 * while g_service is set and the logging one otherwise; setDialogs only stores the pointer, so the
 * caller keeps ownership.
 */
#include "dialogs.h"

#include <QDebug>

namespace wg {

namespace {
class LoggingDialogs final : public Dialogs {
public:
    void message(MessageTone, const QString& text, const QString&, int) override { qWarning().noquote() << text; }
    bool askYesNo(MessageTone, const QString& text, const QString&, int) override
    {
        qWarning().noquote() << text << "(answered No: no dialogs service)";
        return false;
    }
    bool askOkCancel(MessageTone tone, const QString& text, const QString& caption, int helpContext) override
    {
        return askYesNo(tone, text, caption, helpContext);
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    void beep() override {}
    void setBusy(bool) override {}
    void showWorking(const QString&, const QString&, bool, Animation, bool) override {}
    void setWorkingCaption(const QString&) override {}
    void setWorkingStatus(const QString&) override {}
    void setWorkingProgress(int) override {}
    bool workingCancelled() override { return false; }
    void hideWorking() override {}
};

LoggingDialogs g_logging;
Dialogs* g_service = nullptr;
} // namespace

Dialogs& dialogs() { return g_service ? *g_service : g_logging; }

void setDialogs(Dialogs* service) { g_service = service; }

} // namespace wg
