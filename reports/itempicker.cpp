/*
 * Maps a search field's name to the code list its values come from, and wraps the item lists
 * dialog in a picker that opens that list for the field with the field's current text. IsItemField
 * and the picker both rely on the same name lookup, so a field is offered a picker exactly when
 * the lookup knows its name.
 */
#include "itempicker.h"

#include "lists/dlgitems.h"

namespace wg {

namespace {
// Matches names in any case by upper-casing first; "from", "To" and "ID" all give Airports, and
// any other name gives nothing.
std::optional<ItemKind> kindOf(const QString& field)
{
    const QString name = field.toUpper();
    if (name == QLatin1String("CATEGORY"))
        return ItemKind::Categories;
    if (name == QLatin1String("CLASS"))
        return ItemKind::Classes;
    if (name == QLatin1String("ACFT_TYPE"))
        return ItemKind::Types;
    if (name == QLatin1String("FROM") || name == QLatin1String("TO") || name == QLatin1String("ID"))
        return ItemKind::Airports;
    if (name == QLatin1String("ACTION"))
        return ItemKind::Actions;
    if (name == QLatin1String("GAMA_INDEX"))
        return ItemKind::Gama;
    return std::nullopt;
}
} // namespace

bool IsItemField(const QString& field)
{
    return kindOf(field).has_value();
}

ItemPicker ItemListPicker(TdmOps& ops)
{
    // Captures ops by reference, so the TdmOps must outlive every copy of the returned picker.
    return [&ops](const QString& field, const QString& current, QWidget* parent) -> std::optional<QString> {
        const auto kind = kindOf(field);
        if (!kind)
            return std::nullopt;
        TdlgItems dialog(ops, *kind, true, false, current, parent);
        // A cancelled dialog returns nothing, the same as an unknown field.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.itemString();
    };
}

} // namespace wg
