#pragma once

#include "paths.h"
#include "timecalc.h"

#include <QString>

#include <optional>
#include <QTime>

namespace wg::db {
class Table;
}

namespace wg {

// The program's message boxes and confirmations, through the dialogs service.
bool AskYesNo(const QString& text);
// "Cancel changes?" before any cancel of an edit.
bool ConfirmCancelChanges();
// The erase confirmation; with Verify Deletes on, a typed "Yes" too, and with the
// cascade flag the question whether everything attached may go as well.
bool ConfirmErase(const QString& what, bool cascade);
void ShowError(const QString& text);
// With a help context, the box has a Help button that opens it.
void ShowWarning(const QString& text, int helpContext = 0);
// "Record last modified by NAME on yyyy-mm-dd hh:mm GMT." for a table with the stamp
// fields; nothing for one without.
void ShowModifiedBy(db::Table* table);

// Set from the main window's "Verify Deletes" toggle; on at start.
bool VerifyDeletes();
void SetVerifyDeletes(bool on);

// The text before the last path delimiter, the whole text when there is none.
QString FolderOfPath(const QString& path);
// The file name without folder and extension.
QString StripFileExt(const QString& path);
// True when the folder exists, or the user agreed to create it and it was created.
bool EnsureDataFolder(const QString& folder);
// A typed data location made ready for use: a folder gets its trailing "/", may not be the
// program folder and must exist or be created on request; a server address must answer.
// nullopt, with its message told, when it cannot be used.
std::optional<QString> ValidateDataPath(const QString& typed);
// The folder picker; on OK the folder with its delimiter.
bool BrowseForDataFolder(QString& folder);

// "3.5L  Release 9  Build 1" for the version 3.5.9.1; the data manager writes the
// release without the letter.
QString VersionText(const QString& fileVersion, const QString& releaseMark = QStringLiteral("L"));
// The running program's version text.
QString GetVersionText();

// A squawk's number as every window and form shows it: "<flight>-<sequence>", "Shop" for one
// written up outside a flight.
QString SquawkNumber(const QString& flight, const QString& seq);

// The date format in the table store's notation: the first "yyyy" becomes "ccyy".
QString AdsDateFormat(const QString& dateFormat);
// A time of day stepped by minutes, wrapping to 23:59 below midnight and to 00:00 past
// it; seconds kept.
QTime StepTimeOfDay(int stepMinutes, const QTime& time);

} // namespace wg
