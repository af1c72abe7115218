#pragma once

#include "rights.h"

#include <QString>

namespace wg {

class TdmOps;

// Untranslated; shown through QCoreApplication::translate("RightChecks", ...).
inline constexpr char kNoPermission[] = QT_TRANSLATE_NOOP(
    "RightChecks",
    "[2002] You have not been granted permission to perform the requested function. See your system administrator.");

// Whether the logged-in user holds the right.
bool HasRight(const TdmOps& ops, int right);
// HasRight, with the [2002] message when refused.
bool CheckRight(const TdmOps& ops, int right);
// Whether the current pilot record may be changed: right 17 for any pilot, right 16 for
// the user's own. The [2002] message when refused.
bool CanModifyPilot(const TdmOps& ops);

} // namespace wg
