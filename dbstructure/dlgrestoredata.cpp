/*
 * Builds the restore warning dialog. A large red heading, a bold line against merging,
 * word-wrapped paragraphs and a button box are stacked in one column. OK accepts and Cancel
 * rejects. Help opens the help viewer at the dialog's help context and leaves the dialog open.
 */
#include "dlgrestoredata.h"

#include "platform/ui/helpviewer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg {

TdlgRestoreData::TdlgRestoreData(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgRestoreData"));
    setWindowTitle(tr("Restore From Backup"));

    auto* warning = new QLabel(tr("WARNING!"), this);
    QFont large = warning->font();
    // The heading is 2.2 times the label's default point size.
    large.setPointSizeF(large.pointSizeF() * 2.2);
    large.setBold(true);
    warning->setFont(large);
    warning->setStyleSheet(QStringLiteral("color: #c00000;"));
    warning->setAlignment(Qt::AlignCenter);

    auto* merge = new QLabel(tr("Do NOT use this function to Merge or Synchronize data!"), this);
    QFont bold = merge->font();
    bold.setBold(true);
    merge->setFont(bold);
    merge->setAlignment(Qt::AlignCenter);

    // Every paragraph wraps and is parented to the dialog, which deletes it with the dialog.
    auto paragraph = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        return label;
    };
    // The HTML list is shown as rich text by the label's automatic text format. The negative
    // margin pulls the bullets back towards the left edge.
    const QString steps = QStringLiteral("<ul style=\"margin-left:-20px\"><li>%1</li><li>%2</li><li>%3</li></ul>")
                              .arg(tr("Click Cancel to close this dialog."),
                                   tr("Create a new data directory by altering the data path. "),
                                   tr("Click Restore From Backup to return to this dialog."));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The dialog is passed as the help window's parent.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ui::HelpViewer::show(kHelpContext, this); });

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(warning);
    layout->addWidget(merge);
    layout->addWidget(paragraph(tr("Restore completely replaces existing data files with those contained in the "
                                   "backup. ANY CHANGES MADE SINCE THE BACKUP WAS CREATED WILL BE LOST!")));
    layout->addWidget(paragraph(tr("It is STRONGLY suggested that you NOT restore to your existing data directory, "
                                   "even if it is damaged.  Instead do the following:")));
    layout->addWidget(paragraph(steps));
    layout->addWidget(paragraph(tr("If you are sure you want to replace the data in the current data directory, "
                                   "click OK to proceed.")));
    layout->addWidget(paragraph(tr("Click the Help button for more information on this function.")));
    layout->addWidget(buttons);
    // A fixed width makes the wrapped paragraphs take their height from 460 pixels, whatever the
    // text length.
    setFixedWidth(460);
}

} // namespace wg
