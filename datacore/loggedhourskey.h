#pragma once

class QKeyEvent;

namespace wg::ui {
class DBEdit;
}

namespace wg {

class TdmOps;

// The keys of an hours field of a leg or a logbook entry: typed "+" and "-" are swallowed,
// keypad plus and minus step it, and with Ctrl they fill it with the block time or 0. True when
// the key was taken.
bool LoggedHoursKey(TdmOps& ops, ui::DBEdit& edit, QKeyEvent* key);

} // namespace wg
