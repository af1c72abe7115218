#pragma once

#include "dbgrid.h"

#include <QDialog>

namespace wg::ui {

class IncrementalSearch;

// A list of a source's records with incremental search on the table's order: OK stays on
// the record found, Cancel goes back to where the table was.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    SearchDialog(const QString& caption, db::DataSource* source, const QList<GridColumn>& columns, bool upperCase,
                 QWidget* parent = nullptr);

    IncrementalSearch* search() const { return m_search; }
    void done(int result) override;

private:
    db::DataSource* m_source;
    db::Bookmark m_start;
    IncrementalSearch* m_search;
};

} // namespace wg::ui
