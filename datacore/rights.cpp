#include "rights.h"

#include <array>

namespace wg {

namespace {
using G = RightGroup;
constexpr std::array<RightInfo, Right::Count> kRights{{
    {"AIOpn", "Open Aircraft Log", G::Aircraft, true, true},
    {"AIIns", "Add Aircraft", G::Aircraft, true, true},
    {"AIMod", "Modify Aircraft", G::Aircraft, true, true},
    {"AIDel", "Delete Aircraft", G::Aircraft, false, true},
    {"ALIns", "Add Log Entries", G::Aircraft, true, true},
    {"ALMod", "Modify Log Entries", G::Aircraft, true, true},
    {"ALDel", "Delete Log Entries", G::Aircraft, false, true},
    {"AMIns", "Add Maint. Rec.", G::Aircraft, true, true},
    {"AMMod", "Modify Maint. Rec.", G::Aircraft, true, true},
    {"AMDel", "Delete Maint. Rec.", G::Aircraft, false, true},
    {"ASIns", "Add Squawks", G::Aircraft, true, true},
    {"ASMod", "Modify Squawks", G::Aircraft, true, true},
    {"ASDel", "Delete Squawks", G::Aircraft, false, true},
    {"PLOpn", "Open Pilot Log", G::Pilot, true, true},
    {"PLIns", "Add Pilots", G::Pilot, true, true},
    {"PLDel", "Delete Pilots", G::Pilot, false, true},
    {"PLModS", "Modify Self", G::Pilot, true, true},
    {"PLModO", "Modify Others", G::Pilot, false, true},
    {"FLOpn", "Open Flight Log", G::Flight, true, true},
    {"FLIns", "Add Flights", G::Flight, true, true},
    {"FLMod", "Modify Flights", G::Flight, true, true},
    {"FLDel", "Delete Flights", G::Flight, false, true},
    {"FLFCL", "Close Flights", G::Flight, true, true},
    {"FLFOP", "Reopen Flights", G::Flight, true, true},
    {"PROpn", "Currency Reports", G::Reporting, true, true},
    {"AROpn", "Maintenance Reports", G::Reporting, true, true},
    {"FROpn", "", G::None, true, false},
    {"CROpn", "Open Custom Reports", G::Reporting, true, true},
    {"CRIns", "Add Custom Reports", G::Reporting, false, true},
    {"CRMod", "Modify Cust. Reports", G::Reporting, false, true},
    {"CRDel", "Delete Cust. Reports", G::Reporting, false, true},
    {"DMRFB", "Restore from Backup", G::Other, false, false},
    {"DMAFB", "Append from Backup", G::Other, true, false},
    {"DMMDP", "Modify Data Path", G::Other, false, true},
    {"LIOpn", "Modify Lists", G::Other, true, true},
    {"OPOpn", "Modify Configuration", G::Other, true, true},
}};
} // namespace

const RightInfo& rightInfo(int right) { return kRights.at(static_cast<size_t>(right)); }

QString rightField(int right) { return QString::fromLatin1(rightInfo(right).field); }

QString rightCaption(int right) { return QString::fromLatin1(rightInfo(right).caption); }

QString rightGroupCaption(RightGroup group)
{
    switch (group) {
    case RightGroup::Aircraft: return QStringLiteral("Aircraft Log Permissions");
    case RightGroup::Pilot: return QStringLiteral("Pilot Log Permissions");
    case RightGroup::Flight: return QStringLiteral("Flight Log Permissions");
    case RightGroup::Reporting: return QStringLiteral("Reporting Permissions");
    case RightGroup::Other: return QStringLiteral("Other Permissions");
    case RightGroup::None: break;
    }
    return {};
}

} // namespace wg
