/*
 * Shows a data source's records in a grid under an incremental search box bound to the same table,
 * and restores the table's position unless the dialog is accepted. The start bookmark is taken
 * while the dialog is built, and done goes back to it on any other result.
 */
#include "searchdialog.h"

#include "dbcontrols.h"
#include "platform/db/table.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace wg::ui {

SearchDialog::SearchDialog(const QString& caption, db::DataSource* source, const QList<GridColumn>& columns, bool upperCase,
                           QWidget* parent)
    : QDialog(parent)
    , m_source(source)
    , m_start(source->dataSet()->bookmark())
{
    setObjectName(QStringLiteral("dlgSearch"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_search = new IncrementalSearch(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setTable(source->dataSet());
    m_search->setUpperCase(upperCase);
    layout->addWidget(m_search);
    auto* grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("grdSearch"));
    grid->setSource(source);
    grid->setColumns(columns);
    // A double-click on a record accepts, leaving the table on that record.
    connect(grid, &DBGrid::recordDoubleClicked, this, &QDialog::accept);
    layout->addWidget(grid, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_search->setFocus();
    resize(420, 460);
}

void SearchDialog::done(int result)
{
    db::Table* table = m_source ? m_source->dataSet() : nullptr;
    // Reject, Escape and closing the window all arrive here as a non-accepted result; the start
    // record is returned to only while its bookmark is still valid.
    if (result != QDialog::Accepted && table && table->bookmarkValid(m_start))
        table->gotoBookmark(m_start);
    QDialog::done(result);
}

} // namespace wg::ui
