/*
 * Builds a dialog that copies one kind of maintenance item from a chosen aircraft to the aircraft
 * at the current record of the shared tblAircraft table. The constructor reads the target's number
 * and tail from that current record. It fills the "From" list from its own read-only aircraft
 * table, with each entry carrying the aircraft number as its data. accept() reads the choice
 * through fromAcftNo() and kind() and passes both to CopyMaintenanceItems. The dialog closes
 * accepted when the copy succeeds or nothing needed copying, and rejected when the copy did not
 * complete.
 */
#include "dlgcopymaint.h"

#include "datacore/dmops.h"
#include "platform/db/table.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/helpviewer.h"
#include "schema/tables.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace wg {

namespace {
constexpr int kHelpContext = 1012;
}

TdlgCopyMaint::TdlgCopyMaint(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
{
    using namespace tbl::AIRCRAFT;
    setObjectName(QStringLiteral("dlgCopyMaint"));
    setWindowTitle(tr("Copy Maintenance Items"));
    const db::Table& shown = ops.table(QStringLiteral("tblAircraft"));
    const db::Field* shownNo = shown.findField(Acft_No);
    const db::Field* shownTail = shown.findField(Acft_ID);
    // Captured once, so the target stays fixed for the dialog's life; a missing field leaves it
    // empty.
    m_toAcftNo = shownNo ? shownNo->asString().trimmed() : QString();

    m_from = new QComboBox(this);
    m_from->setObjectName(QStringLiteral("cbxFrom"));
    m_from->setMinimumWidth(220);
    // A separate Table object is read here, in tail-number order, so the shown table used above is
    // not moved off its record.
    guarded([this, &ops] {
        db::Table aircraft(ops.adcOps(), TableName);
        aircraft.setIndexName(Tag_BYACFT_ID);
        aircraft.setReadOnly(true);
        aircraft.open();
        // Each label is tail and type joined by two spaces, trimmed so an aircraft with no type
        // shows as "N123" rather than "N123  ".
        for (aircraft.first(); !aircraft.eof(); aircraft.next())
            m_from->addItem(QStringLiteral("%1  %2")
                                .arg(aircraft.field(Acft_ID)->asString().trimmed(),
                                     aircraft.field(Acft_Type)->asString().trimmed())
                                .trimmed(),
                            aircraft.field(Acft_No)->asString().trimmed());
    });
    // No source is preselected, so fromAcftNo() is empty until the user picks one, and OK alone
    // then closes without copying.
    m_from->setCurrentIndex(-1);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cbxCopy"));
    m_kind->addItem(tr("Inspections"), int(CopyKind::Inspections));
    m_kind->addItem(tr("Components"), int(CopyKind::Components));
    m_kind->addItem(tr("Both"), int(CopyKind::Both));
    // Index 2 is "Both", the default kind.
    m_kind->setCurrentIndex(2);

    auto* to = new QLabel(shownTail ? shownTail->asString().trimmed() : QString(), this);
    to->setObjectName(QStringLiteral("lblTo"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("From"), this), 0, 0);
    layout->addWidget(m_from, 0, 1);
    layout->addWidget(new QLabel(tr("Copy"), this), 1, 0);
    layout->addWidget(m_kind, 1, 1);
    layout->addWidget(new QLabel(tr("To"), this), 2, 0);
    layout->addWidget(to, 2, 1);
    auto* note = new QLabel(tr("Note: Maintenance items for the \"From\" aircraft will NOT be modified or deleted."), this);
    note->setWordWrap(true);
    layout->addWidget(note, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgCopyMaint::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons, 4, 0, 1, 2);
}

TdlgCopyMaint::~TdlgCopyMaint() = default;

QString TdlgCopyMaint::fromAcftNo() const
{
    // Index -1 means nothing is picked; the empty result is what accept() treats as nothing to
    // copy.
    return m_from->currentIndex() < 0 ? QString() : m_from->currentData().toString();
}

CopyKind TdlgCopyMaint::kind() const
{
    // Each item's data is the CopyKind stored as an int in the constructor.
    return static_cast<CopyKind>(m_kind->currentData().toInt());
}

void TdlgCopyMaint::accept()
{
    const QString from = fromAcftNo();
    // Starts true so that the cases with nothing to copy still close the dialog as accepted.
    bool copied = true;
    // Nothing chosen, or the shown aircraft itself: nothing to copy.
    if (!from.isEmpty() && from != m_toAcftNo) {
        // Reset before the call so that a copy which never returns a result leaves false and the
        // dialog is rejected.
        copied = false;
        guarded([&] { copied = CopyMaintenanceItems(m_ops, from, m_toAcftNo, kind()); });
    }
    if (copied)
        QDialog::accept();
    else
        QDialog::reject();
}

// An idle close goes through reject(), so it never copies.
void TdlgCopyMaint::CloseForIdle() { reject(); }

} // namespace wg
