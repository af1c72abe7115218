/*
 * Holds the fixed description of each stored right and looks a right up by its number: its REGS
 * field, its check box caption and its group. Captions are kept untranslated here and are
 * translated under the "Rights" context only when they are asked for.
 */
#include "rights.h"

#include "schema/tables.h"

#include <QCoreApplication>
#include <array>

namespace wg {

namespace {
using G = RightGroup;
using namespace tbl;
// Rows are indexed by the Right number and the array holds exactly Right::Count of them, so rows
// must stay in the enum's order. Each row gives the field, the caption, the group, the default
// grant and whether its box is enabled. FROpn has no caption, group None and a disabled box, so it
// gets no check box.
constexpr std::array<RightInfo, Right::Count> kRights{{
    {REGS::AIOpn, QT_TRANSLATE_NOOP("Rights", "Open Aircraft Log"), G::Aircraft, true, true},
    {REGS::AIIns, QT_TRANSLATE_NOOP("Rights", "Add Aircraft"), G::Aircraft, true, true},
    {REGS::AIMod, QT_TRANSLATE_NOOP("Rights", "Modify Aircraft"), G::Aircraft, true, true},
    {REGS::AIDel, QT_TRANSLATE_NOOP("Rights", "Delete Aircraft"), G::Aircraft, false, true},
    {REGS::ALIns, QT_TRANSLATE_NOOP("Rights", "Add Log Entries"), G::Aircraft, true, true},
    {REGS::ALMod, QT_TRANSLATE_NOOP("Rights", "Modify Log Entries"), G::Aircraft, true, true},
    {REGS::ALDel, QT_TRANSLATE_NOOP("Rights", "Delete Log Entries"), G::Aircraft, false, true},
    {REGS::AMIns, QT_TRANSLATE_NOOP("Rights", "Add Maint. Rec."), G::Aircraft, true, true},
    {REGS::AMMod, QT_TRANSLATE_NOOP("Rights", "Modify Maint. Rec."), G::Aircraft, true, true},
    {REGS::AMDel, QT_TRANSLATE_NOOP("Rights", "Delete Maint. Rec."), G::Aircraft, false, true},
    {REGS::ASIns, QT_TRANSLATE_NOOP("Rights", "Add Squawks"), G::Aircraft, true, true},
    {REGS::ASMod, QT_TRANSLATE_NOOP("Rights", "Modify Squawks"), G::Aircraft, true, true},
    {REGS::ASDel, QT_TRANSLATE_NOOP("Rights", "Delete Squawks"), G::Aircraft, false, true},
    {REGS::PLOpn, QT_TRANSLATE_NOOP("Rights", "Open Pilot Log"), G::Pilot, true, true},
    {REGS::PLIns, QT_TRANSLATE_NOOP("Rights", "Add Pilots"), G::Pilot, true, true},
    {REGS::PLDel, QT_TRANSLATE_NOOP("Rights", "Delete Pilots"), G::Pilot, false, true},
    {REGS::PLModS, QT_TRANSLATE_NOOP("Rights", "Modify Self"), G::Pilot, true, true},
    {REGS::PLModO, QT_TRANSLATE_NOOP("Rights", "Modify Others"), G::Pilot, false, true},
    {REGS::FLOpn, QT_TRANSLATE_NOOP("Rights", "Open Flight Log"), G::Flight, true, true},
    {REGS::FLIns, QT_TRANSLATE_NOOP("Rights", "Add Flights"), G::Flight, true, true},
    {REGS::FLMod, QT_TRANSLATE_NOOP("Rights", "Modify Flights"), G::Flight, true, true},
    {REGS::FLDel, QT_TRANSLATE_NOOP("Rights", "Delete Flights"), G::Flight, false, true},
    {REGS::FLFCL, QT_TRANSLATE_NOOP("Rights", "Close Flights"), G::Flight, true, true},
    {REGS::FLFOP, QT_TRANSLATE_NOOP("Rights", "Reopen Flights"), G::Flight, true, true},
    {REGS::PROpn, QT_TRANSLATE_NOOP("Rights", "Currency Reports"), G::Reporting, true, true},
    {REGS::AROpn, QT_TRANSLATE_NOOP("Rights", "Maintenance Reports"), G::Reporting, true, true},
    {REGS::FROpn, nullptr, G::None, true, false},
    {REGS::CROpn, QT_TRANSLATE_NOOP("Rights", "Open Custom Reports"), G::Reporting, true, true},
    {REGS::CRIns, QT_TRANSLATE_NOOP("Rights", "Add Custom Reports"), G::Reporting, false, true},
    {REGS::CRMod, QT_TRANSLATE_NOOP("Rights", "Modify Cust. Reports"), G::Reporting, false, true},
    {REGS::CRDel, QT_TRANSLATE_NOOP("Rights", "Delete Cust. Reports"), G::Reporting, false, true},
    {REGS::DMRFB, QT_TRANSLATE_NOOP("Rights", "Restore from Backup"), G::Other, false, false},
    {REGS::DMAFB, QT_TRANSLATE_NOOP("Rights", "Append from Backup"), G::Other, true, false},
    {REGS::DMMDP, QT_TRANSLATE_NOOP("Rights", "Modify Data Path"), G::Other, false, true},
    {REGS::LIOpn, QT_TRANSLATE_NOOP("Rights", "Modify Lists"), G::Other, true, true},
    {REGS::OPOpn, QT_TRANSLATE_NOOP("Rights", "Modify Configuration"), G::Other, true, true},
}};
} // namespace

// std::array::at throws std::out_of_range for any number outside 0..Count-1. That includes numbers
// from Count up to Right::Highest, which have no row here.
const RightInfo& rightInfo(int right) { return kRights.at(static_cast<size_t>(right)); }

// The REGS field name is converted from its Latin-1 view.
QString rightField(int right) { return rightInfo(right).field; }

QString rightCaption(int right)
{
    // A null caption, such as FROpn's, gives an empty string instead of a translation.
    const char* caption = rightInfo(right).caption;
    return caption ? QCoreApplication::translate("Rights", caption) : QString();
}

QString rightGroupCaption(RightGroup group)
{
    // None has no caption and falls through to the empty string after the switch. A value outside
    // the enumeration does the same.
    switch (group) {
    case RightGroup::Aircraft: return QCoreApplication::translate("Rights", "Aircraft Log Permissions");
    case RightGroup::Pilot: return QCoreApplication::translate("Rights", "Pilot Log Permissions");
    case RightGroup::Flight: return QCoreApplication::translate("Rights", "Flight Log Permissions");
    case RightGroup::Reporting: return QCoreApplication::translate("Rights", "Reporting Permissions");
    case RightGroup::Other: return QCoreApplication::translate("Rights", "Other Permissions");
    case RightGroup::None: break;
    }
    return {};
}

} // namespace wg
