#pragma once

#include <functional>

namespace wg::db {
class Table;
}

namespace wg {

// Gives every flight of the table the number in its Flight_No (trimmed) as Log_No,
// moving its records along (RenameFlightLogNumber). A number taken already gets "-1",
// then "-2" and so on appended until one is free. The table must cancel a post refused
// as a duplicate and end it with SilentAbort (or pass the duplicate error on).
// afterRecord runs after each flight visited.
void RenumberFlights(db::Table& flights, const std::function<void()>& afterRecord);

} // namespace wg
