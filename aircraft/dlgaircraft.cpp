/*
 * Builds the add-aircraft form over the dtsAircraft source, using plain edits and lookup combos.
 * The combos are filled from category, class and type tables opened for the dialog and closed with
 * it. Any close posts the aircraft if it is still being edited, after committing typed text;
 * Cancel asks first and then cancels the record. Sticky editing is switched off before either the
 * post or the cancel.
 */
#include "dlgaircraft.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lookuptable.h"
#include "platform/db/table.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "schema/tables.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace wg {

using namespace tbl;

TdlgAircraft::TdlgAircraft(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
{
    setObjectName(QStringLiteral("dlgAircraft"));
    setWindowTitle(tr("Add New Aircraft"));
    db::DataSource* source = &ops.source(QStringLiteral("dtsAircraft"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto edit = [this, source](QLatin1StringView name) {
        auto* e = new ui::DBEdit(this);
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(source, name);
        return e;
    };
    // Each combo gets its own lookup table, opened with the given index and shown columns and
    // matched on key. It is kept in m_lookups so the destructor closes it.
    const auto list = [this, source](QLatin1StringView name, QLatin1StringView table, QLatin1StringView index,
                                     QLatin1StringView key, const QStringList& shown) {
        db::Table* lookup = OpenLookupTable(m_ops.adcOps(), table, index, shown, this);
        m_lookups << lookup;
        auto* combo = new ui::DBLookupCombo(this);
        combo->setObjectName(QStringLiteral("cbx") + QString(name));
        combo->bind(source, name);
        combo->setLookup(lookup, key, kLookupShown);
        return combo;
    };
    ui::DBEdit* tail = edit(AIRCRAFT::Acft_ID);
    tail->setUpperCase(true);
    form->addRow(tr("Tail Number"), tail);
    form->addRow(tr("Category"), list(AIRCRAFT::Category, CATEGORY::TableName, CATEGORY::Tag_PRIMARY, CATEGORY::Category,
                                      {CATEGORY::Category, CATEGORY::Description}));
    form->addRow(tr("Class"), list(AIRCRAFT::Class, CLASS::TableName, CLASS::Tag_PRIMARY, CLASS::Class,
                                   {CLASS::Class, CLASS::Description}));
    form->addRow(tr("Type"), list(AIRCRAFT::Acft_Type, TYPES::TableName, TYPES::Tag_BYACFT_TYPE, TYPES::Acft_Type,
                                  {TYPES::Acft_Type, TYPES::Manufacturer, TYPES::Model, TYPES::No_Engines}));
    form->addRow(tr("Tags"), edit(AIRCRAFT::Tags));
    auto* rating = new ui::DBCheckBox(tr("293 Check Required"), this);
    rating->setObjectName(QStringLiteral("chkRating_Req"));
    rating->bind(source, AIRCRAFT::Rating_Req);
    form->addRow(QString(), rating);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgAircraft::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgAircraft::cancelAircraft);
    layout->addWidget(buttons);
    tail->setFocus();
}

TdlgAircraft::~TdlgAircraft()
{
    for (db::Table* t : std::as_const(m_lookups))
        t->close();
}

void TdlgAircraft::done(int result)
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    // Only a record still in edit or insert is posted; otherwise the close goes straight through.
    if (aircraft.isEditing()) {
        // Commits text still in the edits, so what was being typed reaches the record before the
        // post.
        for (ui::DBEdit* typed : findChildren<ui::DBEdit*>())
            typed->commit();
        // If the post fails inside guarded, done returns early and the dialog stays open.
        if (!guarded([&] {
                m_ops.SetStickyEdit(aircraft, false);
                aircraft.post();
            }))
            return;
    }
    QDialog::done(result);
}

void TdlgAircraft::cancelAircraft()
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    // Declining the question leaves the dialog open and the aircraft unchanged.
    if (!ConfirmCancelChanges())
        return;
    // Only a cancel that succeeds closes the dialog, and it does so through QDialog::done,
    // skipping the overridden done so the cancelled record is not posted.
    if (guarded([&] {
            m_ops.SetStickyEdit(aircraft, false);
            aircraft.cancel();
        }))
        QDialog::done(QDialog::Rejected);
}

} // namespace wg
