/*
 * Shows one memo field of a data source in an editor tinted with the caller's colour, above a
 * navigator that steps, edits, posts, cancels and refreshes records. The caller's command handles
 * the Edit button. Cancel discards changes only after the user confirms. Every way of closing
 * passes through done, which first posts a pending edit.
 */
#include "dlgmemo.h"

#include "datacore/commonroutines.h"
#include "platform/db/table.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace wg {

TdlgMemo::TdlgMemo(const QString& title, db::DataSource* source, const QString& field, const QColor& colour,
                   std::function<void()> edit, QWidget* parent)
    : QDialog(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("dlgMemo"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* navigator = new ui::DBNavigator(this);
    navigator->setSource(source);
    navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Edit,
                                  ui::DBNavigator::Post, ui::DBNavigator::Cancel, ui::DBNavigator::Refresh});
    // Edit runs the caller's command instead of a plain table edit, so the caller's rights and
    // checks decide whether editing starts.
    navigator->onEdit = std::move(edit);
    navigator->onCancel = [source] {
        if (ConfirmCancelChanges())
            source->dataSet()->cancel();
    };
    layout->addWidget(navigator);
    auto* memo = new ui::DBMemo(this);
    memo->setObjectName(QStringLiteral("memText"));
    memo->bind(source, field);
    // Base is the palette role behind typed text, so the given colour fills the memo's editing
    // area.
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, colour);
    memo->setPalette(palette);
    layout->addWidget(memo, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, 320);
}

// The Close button, an idle close and Escape all end in done, so a pending edit is posted here. If
// guarded reports that the post failed, the dialog stays open with the text kept. A null source,
// or a table that is not editing, closes at once.
void TdlgMemo::done(int result)
{
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    if (table && table->isEditing() && !guarded([table] { table->post(); }))
        return;
    QDialog::done(result);
}

} // namespace wg
