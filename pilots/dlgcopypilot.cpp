/*
 * A dialog that copies one pilot's check rides, ratings or both onto the pilot currently shown in
 * tblPilots. The constructor fills the From list once from a temporary lookup table sorted by last
 * name, storing the trimmed pilot number as each item's data. It also records the target pilot's
 * number, trimmed the same way. accept hands the two numbers and the chosen kind to
 * CopyPilotChecks, and closes accepted only when that call succeeds.
 */
#include "dlgcopypilot.h"

#include "datacore/dmops.h"
#include "datacore/lookuptable.h"
#include "platform/db/table.h"
#include "platform/dialogs/guarded.h"
#include "schema/tables.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <memory>

namespace wg {

using namespace tbl::PILOTS;

namespace {
// As the pilot table's Name: the trimmed first name, a blank, the last name.
QString pilotName(const db::Table& pilots)
{
    return pilots.findField(First_Name)->asString().trimmed() + QLatin1Char(' ') + pilots.findField(Last_Name)->asString();
}
} // namespace

TdlgCopyPilot::TdlgCopyPilot(TdmOps& ops, const PilotsSubsystem& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
{
    setObjectName(QStringLiteral("dlgCopyPilot"));
    setWindowTitle(tr("Copy Pilot Checks"));
    const db::Table& shown = ops.table(QStringLiteral("tblPilots"));
    const bool hasPilot = shown.isActive() && !shown.isEmpty();
    // The number is trimmed like the From items' data, so the same-pilot test in accept is not
    // defeated by padding. It is empty when no pilot is shown.
    m_toPilotNo = hasPilot ? shown.findField(Pilot_No)->asString().trimmed() : QString();

    m_from = new QComboBox(this);
    m_from->setObjectName(QStringLiteral("cbxFrom"));
    m_from->setMinimumWidth(220);
    guarded([this, &ops] {
        // Read once into the list; the table is not kept open behind the dialog.
        std::unique_ptr<db::Table> lookup(
            OpenLookupTable(ops.adcOps(), TableName, Tag_BYLAST_NAME, {First_Name, Last_Name}, nullptr));
        for (lookup->first(); !lookup->eof(); lookup->next())
            m_from->addItem(pilotName(*lookup), lookup->field(Pilot_No)->asString().trimmed());
    });
    // No pilot is preselected, so pressing OK without a choice copies nothing and still closes the
    // dialog accepted.
    m_from->setCurrentIndex(-1);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cbxCopy"));
    m_kind->addItem(tr("Checkrides"), int(PilotCopyKind::Checkrides));
    m_kind->addItem(tr("Ratings"), int(PilotCopyKind::Ratings));
    m_kind->addItem(tr("Both"), int(PilotCopyKind::Both));
    // The default is "Checkrides". kind() casts the item data back to PilotCopyKind.
    m_kind->setCurrentIndex(0);

    m_to = new QLabel(hasPilot ? pilotName(shown) : QString(), this);
    m_to->setObjectName(QStringLiteral("lblTo"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("From"), this), 0, 0);
    layout->addWidget(m_from, 0, 1);
    layout->addWidget(new QLabel(tr("Copy"), this), 1, 0);
    layout->addWidget(m_kind, 1, 1);
    layout->addWidget(new QLabel(tr("To"), this), 2, 0);
    layout->addWidget(m_to, 2, 1);
    auto* note = new QLabel(tr("Note: Pilot Checks for the \"From\" pilot will NOT be modified or deleted."), this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    layout->addWidget(note, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through the overridden accept, so the copy runs before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgCopyPilot::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 4, 0, 1, 2);
}

TdlgCopyPilot::~TdlgCopyPilot() = default;

QString TdlgCopyPilot::fromPilotNo() const
{
    // Index -1 (no pick) yields an empty number, which accept treats as nothing to copy.
    return m_from->currentIndex() < 0 ? QString() : m_from->currentData().toString();
}

PilotCopyKind TdlgCopyPilot::kind() const
{
    return static_cast<PilotCopyKind>(m_kind->currentData().toInt());
}

void TdlgCopyPilot::accept()
{
    const QString from = fromPilotNo();
    bool copied = true;
    // Nothing chosen, or the shown pilot himself: nothing to copy.
    if (!from.isEmpty() && from != m_toPilotNo) {
        copied = false;
        // copied stays false when guarded catches an exception or the copy reports failure, and
        // the dialog is then rejected.
        guarded([&] { copied = CopyPilotChecks(m_ops, m_rules, from, kind()); });
    }
    if (copied)
        QDialog::accept();
    else
        QDialog::reject();
}

// An idle close abandons the dialog without copying anything.
void TdlgCopyPilot::CloseForIdle() { reject(); }

} // namespace wg
