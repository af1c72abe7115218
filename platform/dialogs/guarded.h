#pragma once

#include "platform/db/dberror.h"
#include "platform/dialogs/dialogs.h"

#include <exception>

namespace wg {

// Runs an action of the user's (a button, a typed value, a post): its errors are told in
// an error box, never thrown into the event loop; a silent abort was already explained.
// Returns whether the action completed.
template <typename F>
bool guarded(F&& action)
{
    try {
        action();
        return true;
    } catch (const db::SilentAbort&) {
    } catch (const db::DbError& e) {
        dialogs().message(MessageTone::Error, e.userMessage());
    } catch (const std::exception& e) {
        dialogs().message(MessageTone::Error, QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace wg
