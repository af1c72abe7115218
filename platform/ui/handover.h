#pragma once

#include <QObject>
#include <functional>

namespace wg::db {
class Table;
}

namespace wg::ui {

// Controls store what is typed when they lose focus or on Enter; a value still being
// typed is handed over before the table acts on its record. A holder registers the
// hand-over of its table: it runs before every post of that table and every move from a
// record in edit, and before every action of the user that moves, posts or closes
// (navigator, grid, windows' commands). It answers false when
// the field refused the value (already told); the action then stops and the record
// stays in edit. The registration goes with the holder.
void addHandOver(db::Table& table, QObject* holder, std::function<bool()> handOver);
// The holder no longer shows that table.
void removeHandOver(db::Table& table, QObject* holder);
// Every pending value of the table's controls; false when one was refused.
bool handOverPending(db::Table& table);

} // namespace wg::ui
