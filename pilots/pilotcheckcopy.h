#pragma once

#include <QString>

namespace wg {

class TdmOps;
struct PilotsSubsystem;

enum class PilotCopyKind { Checkrides, Ratings, Both };

// The check rides and ratings of another pilot added to the pilot the module shows, through
// the module's insert operations so that keys, dates and due dates follow their rules: check
// rides done today, ratings without checks. The "From" pilot keeps his own. Each kind is one
// transaction of the module's connection: a failure rolls that kind back and says so, and the
// other kind is still copied. A refusal (rights) stops the copy; the refusal has told the user.
// True when all that was asked for was copied; a pilot copied onto himself gets nothing.
bool CopyPilotChecks(TdmOps& ops, const PilotsSubsystem& rules, const QString& fromPilotNo, PilotCopyKind kind);

} // namespace wg
