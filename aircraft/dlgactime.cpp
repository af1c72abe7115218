/*
 * Shows read-only totals from an AcftLogSums: a heading above a five-row grid of airframe and
 * engine 1 to 4 hours and cycles, with only an OK button.
 */
#include "dlgactime.h"

#include "platform/ui/dbcontrols.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace wg {

TdlgACTime::TdlgACTime(const QString& heading, const AcftLogSums& sums, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgACTime"));
    setWindowTitle(tr("Aircraft Time To Date"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(heading, this);
    text->setObjectName(QStringLiteral("lblHeading"));
    layout->addWidget(text);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Hours"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Cycles"), this), 0, 2);
    const QString rows[] = {tr("Airframe"), tr("Engine #1"), tr("Engine #2"), tr("Engine #3"), tr("Engine #4")};
    // Plain line edits with no data binding: read-only and right-aligned, with the base colour
    // used for read-only controls so they look display-only.
    const auto shown = [this](const QString& value, const QString& name) {
        auto* e = new QLineEdit(value, this);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        QPalette palette = e->palette();
        palette.setColor(QPalette::Base, ui::readOnlyColour());
        e->setPalette(palette);
        return e;
    };
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(rows[i], this), i + 1, 0);
        // Hours use the C locale with one decimal, so 7.04 shows as "7.0". Rows become edtHours0
        // to edtHours4 and edtCycles0 to edtCycles4, reading sums indexes 0 to 4.
        grid->addWidget(shown(QLocale::c().toString(sums.hours[std::size_t(i)], 'f', 1), QStringLiteral("edtHours%1").arg(i)), i + 1, 1);
        grid->addWidget(shown(QString::number(sums.cycles[std::size_t(i)]), QStringLiteral("edtCycles%1").arg(i)), i + 1, 2);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace wg
