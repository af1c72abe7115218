#pragma once

#include <QLatin1StringView>
#include <QString>

namespace wg {

// The rights of a user, numbered as the commands test them; each is one logical field
// of REGS named as here.
namespace Right {
enum : int {
    AIOpn, AIIns, AIMod, AIDel, ALIns, ALMod, ALDel, AMIns, AMMod, AMDel, ASIns, ASMod, ASDel,
    PLOpn, PLIns, PLDel, PLModS, PLModO,
    FLOpn, FLIns, FLMod, FLDel, FLFCL, FLFOP,
    PROpn, AROpn, FROpn, CROpn, CRIns, CRMod, CRDel,
    DMRFB, DMAFB, DMMDP, LIOpn, OPOpn,
    Count // 36 stored rights
};
// The rights set reaches 39; numbers above it are never granted.
constexpr int Highest = 39;
} // namespace Right

enum class RightGroup { Aircraft, Pilot, Flight, Reporting, Other, None };

struct RightInfo {
    QLatin1StringView field;
    const char* caption;    // the check box of the access administrator (untranslated), null without one
    RightGroup group;
    bool defaultGranted;    // for a new user while no default was saved
    bool boxEnabled;
};

const RightInfo& rightInfo(int right);
QString rightField(int right);
QString rightCaption(int right);
QString rightGroupCaption(RightGroup group);

} // namespace wg
