#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace wg {

class TdmOps;

// Picks items of the code list a search field names (categories, classes, types, airports,
// actions, GAMA index) in the item lists dialog; the comma text of the pick, or nothing when
// cancelled.
using ItemPicker = std::function<std::optional<QString>(const QString& field, const QString& current, QWidget* parent)>;

// Whether a field of that name is searched through a code list.
bool IsItemField(const QString& field);
ItemPicker ItemListPicker(TdmOps& ops);

} // namespace wg
