#pragma once

#include "customtemplate.h"
#include "itempicker.h"
#include "searchcriteria.h"
#include "platform/ui/idleclose.h"

#include <QDialog>
#include <functional>

namespace wg {

// "Report Search Filter": before a custom report runs, the values of its search fields that
// are asked for each time, each on a panel suited to its kind (dates, text, numbers, yes or
// no, components or inspections). OK writes them, with their readable descriptions, into
// the fields.
class TmyAutoSearchDialog : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    // Fields of a code list get a "..." button that picks through the picker.
    TmyAutoSearchDialog(QList<SearchField>& fields, ItemPicker pickItems = {}, QWidget* parent = nullptr);

    void accept() override;
    void CloseForIdle() override { reject(); }

    // Asks when any field of the query is to be asked for (typed SQL has none that apply);
    // false when the user cancelled.
    static bool AskSearchValues(QueryDesign& query, const ItemPicker& pickItems, QWidget* parent);

private:
    QWidget* datePanel(SearchField& field);
    QWidget* textPanel(SearchField& field);
    QWidget* numberPanel(SearchField& field);
    QWidget* choicePanel(SearchField& field, const QStringList& choices, void (*set)(SearchField&, int));

    QList<SearchField>& m_fields;
    ItemPicker m_pickItems;
    // What each panel writes into its field on OK; a refusal's message when the value is wrong.
    QList<std::function<QString()>> m_apply;
};

} // namespace wg
