/*
 * Shared user-facing helpers: message and confirmation boxes through the dialogs service, the
 * process-wide Verify Deletes switch, path splitting, data-location checks, and small text and
 * time formatters. The erase confirmation escalates through up to three prompts, each preceded by
 * a beep, and stops at the first refusal. A data location is either a server address tested by
 * connecting to it or a folder that is normalised and offered for creation.
 */
#include "commonroutines.h"

#include "paths.h"
#include "stamps.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace wg {

namespace {
// Process-wide; ConfirmErase reads it after its first prompt, and when it is off the typed
// confirmation and the cascade question are both skipped.
bool g_verifyDeletes = true;

// Either slash counts as a delimiter, and -1 means neither occurs; "a/b\c" gives 3.
qsizetype lastDelimiter(const QString& path)
{
    return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}
} // namespace

bool AskYesNo(const QString& text) { return dialogs().askYesNo(MessageTone::Question, text); }

bool ConfirmCancelChanges() { return AskYesNo(QCoreApplication::translate("CommonRoutines", "Cancel changes?")); }

bool ConfirmErase(const QString& what, bool cascade)
{
    dialogs().beep();
    if (!dialogs().askYesNo(MessageTone::Warning,
                            QCoreApplication::translate("CommonRoutines",
                                                        "You have chosen to erase %1. There will be no way to restore "
                                                        "this record! Are you sure you want to erase it?")
                                .arg(what)))
        return false;
    if (!g_verifyDeletes)
        return true;
    dialogs().beep();
    const std::optional<QString> typed = dialogs().inputText(
        QCoreApplication::translate("CommonRoutines", "Erase %1.").arg(what),
        QCoreApplication::translate("CommonRoutines", "Please confirm by typing \"Yes\", then click OK"));
    // A cancelled input box refuses, as does any text other than yes in some letter case; "YES"
    // passes.
    if (!typed || typed->compare(QLatin1String("Yes"), Qt::CaseInsensitive) != 0)
        return false;
    if (!cascade)
        return true;
    dialogs().beep();
    return dialogs().askYesNo(MessageTone::Warning,
                              QCoreApplication::translate("CommonRoutines",
                                                          "ALL information associated with this %1 will also be erased! "
                                                          "Proceed?")
                                  .arg(what));
}

void ShowError(const QString& text) { dialogs().message(MessageTone::Error, text); }

void ShowWarning(const QString& text, int helpContext)
{
    dialogs().beep();
    dialogs().message(MessageTone::Warning, text, QString(), helpContext);
}

void ShowModifiedBy(db::Table* table)
{
    if (!table || !table->isActive())
        return;
    db::Field* by = table->findField(kModifiedByField);
    db::Field* when = table->findField(kModifiedField);
    if (!by || !when)
        return;
    // The stored time is printed with the given format and no zone conversion.
    dialogs().message(MessageTone::Information,
                      QCoreApplication::translate("CommonRoutines", "Record last modified by %1 on %2 GMT.")
                          .arg(by->asString().trimmed(), when->asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
}

bool VerifyDeletes() { return g_verifyDeletes; }

void SetVerifyDeletes(bool on) { g_verifyDeletes = on; }

QString FolderOfPath(const QString& path)
{
    const qsizetype at = lastDelimiter(path);
    // With a delimiter the delimiter itself is dropped: "C:\data\x.adt" gives "C:\data"; without
    // one the whole path returns.
    return at < 0 ? path : path.left(at);
}

QString StripFileExt(const QString& path)
{
    // With no delimiter, mid(-1 + 1) keeps the whole text; only the last dot is cut, so
    // "a/b.tar.gz" gives "b.tar" and "a/.cfg" gives an empty name.
    const QString name = path.mid(lastDelimiter(path) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool EnsureDataFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!AskYesNo(
            QCoreApplication::translate("CommonRoutines", "Data folder [%1] does not exist. Create it?").arg(folder)))
        return false;
    return QDir().mkpath(folder);
}

std::optional<QString> ValidateDataPath(const QString& typed)
{
    const QString text = typed.trimmed();
    // A server address is accepted only after a trial connection succeeds; any std::exception from
    // it becomes error 1001 and nullopt.
    if (db::Connection::isServerUri(text)) {
        BusyCursor busy;
        try {
            db::Connection::openServer(text);
            return text;
        } catch (const std::exception&) {
            ShowError(QCoreApplication::translate(
                          "CommonRoutines", "[1001] Unable to connect to server at [%1]. See your system administrator.")
                          .arg(text));
            return std::nullopt;
        }
    }
    const QString folder = AddPathDelimiter(text);
    // Both sides get the delimiter before comparing, so the program folder is caught with or
    // without a trailing delimiter.
    if (folder == AddPathDelimiter(os::Folders::programFolder())) {
        ShowError(QCoreApplication::translate("CommonRoutines",
                                              "Data cannot be stored in the program folder. Choose another path."));
        return std::nullopt;
    }
    if (!EnsureDataFolder(folder))
        return std::nullopt;
    return folder;
}

bool BrowseForDataFolder(QString& folder)
{
    const std::optional<QString> chosen =
        dialogs().chooseFolder(QCoreApplication::translate("CommonRoutines",
                                                           "Select the folder containing the Wingledger data files."),
                               QDir::homePath());
    if (!chosen)
        return false;
    folder = AddPathDelimiter(*chosen);
    return true;
}

QString VersionText(const QString& fileVersion, const QString& releaseMark)
{
    QStringList parts = fileVersion.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QCoreApplication::translate("CommonRoutines", "Version Information Not Found");
    return QCoreApplication::translate("CommonRoutines", "%1.%2%3  Release %4  Build %5")
        .arg(parts[0], parts[1], releaseMark, parts[2], parts[3]);
}

QString GetVersionText()
{
    return VersionText(QCoreApplication::instance() ? QCoreApplication::applicationVersion() : QString());
}

QString SquawkNumber(const QString& flight, const QString& seq)
{
    // Only the trimmed flight is judged blank; the sequence is appended as given: (" 12 ", "3")
    // gives "12-3", and ("", "3") gives "Shop".
    const QString from = flight.trimmed();
    return from.isEmpty() ? QCoreApplication::translate("CommonRoutines", "Shop") : from + QLatin1Char('-') + seq;
}

QString AdsDateFormat(const QString& dateFormat)
{
    QString result = dateFormat;
    // Only the first occurrence changes: "dd/MM/yyyy" gives "dd/MM/ccyy".
    const qsizetype at = result.indexOf(QLatin1String("yyyy"));
    if (at >= 0)
        result.replace(at, 4, QStringLiteral("ccyy"));
    return result;
}

QTime StepTimeOfDay(int stepMinutes, const QTime& time)
{
    // An invalid time counts as midnight, so stepping it by -1 gives 23:59.
    const QTime t = time.isValid() ? time : QTime(0, 0);
    int minutes = t.hour() * 60 + t.minute() + stepMinutes;
    // Out-of-day results snap to one end rather than carrying the overflow: 23:50 plus 30 minutes
    // gives 00:00, not 00:20.
    if (minutes < 0)
        minutes = 23 * 60 + 59;
    else if (minutes >= 1440)
        minutes = 0;
    return QTime(minutes / 60, minutes % 60, t.second(), t.msec());
}

} // namespace wg
