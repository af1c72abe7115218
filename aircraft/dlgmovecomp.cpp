/*
 * Moves the current tblAcftInsp item to another aircraft. The constructor records the item's
 * current aircraft number and tail, and opens a read-only aircraft table of its own to fill the
 * lookup combo bound to the item's Acft_No. It then puts the item into edit, and exec refuses to
 * show the dialog when that edit failed. Closing runs through done, which calls finishMove to
 * write a history line when Acft_No changed and post the item. reject asks first and cancels the
 * edit; CloseForIdle cancels only when finishing fails.
 */
#include "dlgmovecomp.h"

#include "maintenancehistory.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "platform/db/table.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/helpviewer.h"
#include "schema/tables.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace wg {

namespace {
constexpr int kHelpContext = 1039;
}

// m_items refers to the shared tblAcftInsp of TdmOps; its current record is the item being moved,
// so the caller must position it before constructing.
TdlgMoveComp::TdlgMoveComp(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_items(ops.table(QStringLiteral("tblAcftInsp")))
{
    setObjectName(QStringLiteral("dlgMoveComp"));
    setWindowTitle(tr("Move Component"));
    // findField may give null, in which case the From label stays empty.
    const db::Field* tail = ops.table(QStringLiteral("tblAircraft")).findField(tbl::AIRCRAFT::Acft_ID);
    m_fromTail = tail ? tail->asString().trimmed() : QString();
    // Taken before any edit, so finishMove can tell whether the combo changed the aircraft.
    m_fromAcftNo = m_items.field(tbl::ACFTINSP::Acft_No)->asString();

    // A separate table owned by the dialog, so lookups here never move the cursor of the shared
    // aircraft table.
    m_aircraft = new db::Table(ops.adcOps(), tbl::AIRCRAFT::TableName, this);
    m_aircraft->setIndexName(tbl::AIRCRAFT::Tag_BYACFT_ID);
    m_aircraft->setReadOnly(true);
    // An open failure is reported by guarded and the dialog is still built; the combo then has
    // nothing to list.
    guarded([this] { m_aircraft->open(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("From:"), this), 0, 0);
    auto* from = new QLabel(m_fromTail, this);
    from->setObjectName(QStringLiteral("lblFrom"));
    from->setToolTip(tr("Aircraft to which component is\ncurrently assigned."));
    layout->addWidget(from, 0, 1);
    layout->addWidget(new QLabel(tr("To:"), this), 1, 0);
    m_list = new ui::DBLookupCombo(this);
    m_list->setObjectName(QStringLiteral("cbxAcft_No"));
    m_list->bind(&ops.source(QStringLiteral("dtsAcftInsp")), tbl::ACFTINSP::Acft_No);
    // The list shows Acft_ID (tail) but stores Acft_No into the held item through dtsAcftInsp.
    m_list->setLookup(m_aircraft, tbl::AIRCRAFT::Acft_No, tbl::AIRCRAFT::Acft_ID);
    m_list->setMinimumWidth(140);
    layout->addWidget(m_list, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel goes to this class's reject, which asks before dropping the move.
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgMoveComp::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons, 2, 0, 1, 2);

    // Held from the start: nobody else changes the component while its aircraft is chosen.
    guarded([this] { m_held = EditWithRetry(m_items, 2, true); });
}

TdlgMoveComp::~TdlgMoveComp() = default;

int TdlgMoveComp::exec()
{
    // m_held is false when EditWithRetry could not put the item into edit, so the dialog never
    // opens on an item it does not hold.
    if (!m_held)
        return QDialog::Rejected;
    return QDialog::exec();
}

// Returns guarded's result; done stays open on false. Finishing succeeds without posting when the
// item is no longer in edit, as after reject has cancelled it.
bool TdlgMoveComp::finishMove()
{
    return guarded([this] {
        if (!m_items.isActive() || !m_items.isEditing())
            return;
        const QString chosen = m_items.field(tbl::ACFTINSP::Acft_No)->asString();
        // For example, moving from number A to number B looks up B's tail in m_aircraft and writes
        // a line from A's tail to B's tail.
        if (chosen != m_fromAcftNo) {
            const QString toTail =
                m_aircraft->lookup({QString(tbl::AIRCRAFT::Acft_No)}, {chosen}, tbl::AIRCRAFT::Acft_ID).toString();
            InsertHistory(m_items, ComponentMovedLine(m_fromTail, toTail));
            // The line is written once, also when the post has to be tried again.
            m_fromAcftNo = chosen;
            m_fromTail = toTail.trimmed();
        }
        m_items.post();
    });
}

// Closing is refused while the move cannot be posted, so the user can choose again or cancel; the
// lookup table is closed only once the dialog really closes.
void TdlgMoveComp::done(int result)
{
    if (!finishMove())
        return;
    guarded([this] { m_aircraft->close(); });
    QDialog::done(result);
}

void TdlgMoveComp::reject()
{
    // The question is asked only while the item is still in edit; answering no keeps the dialog
    // open.
    if (m_items.isActive() && m_items.isEditing()) {
        if (!ConfirmCancelChanges())
            return;
        guarded([this] { m_items.cancel(); });
    }
    done(QDialog::Rejected);
}

// An idle close keeps the move when it posts; otherwise the edit is cancelled so that done's own
// finishMove finds nothing to post and the dialog can close. Either way the result is Rejected.
void TdlgMoveComp::CloseForIdle()
{
    if (!finishMove())
        guarded([this] { m_items.cancel(); });
    done(QDialog::Rejected);
}

} // namespace wg
