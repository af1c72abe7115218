#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>
#include <QPointer>

class QComboBox;

namespace wg::ui {
class DBGrid;
class IncrementalSearch;
} // namespace wg::ui

namespace wg {

class AirportRules;
class TdlgArpt;
class TdmOps;

// "Airports": the airport list in a chosen order with incremental search; a double click
// opens the airport dialog.
class TfrmAirports : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TfrmAirports(TdmOps& ops, AirportRules& rules, QWidget* parent = nullptr);
    ~TfrmAirports() override;

    ui::DBGrid* grid() const { return m_grid; }
    void setSearchOrder(const QString& tag);
    // Opens the airport dialog on the current airport.
    void openAirport();
    void insertAirport();

    void CloseForIdle() override;
    void done(int result) override;

private:
    QString searchField(const QString& tag) const;

    TdmOps& m_ops;
    AirportRules& m_rules;
    ui::DBGrid* m_grid = nullptr;
    ui::IncrementalSearch* m_search = nullptr;
    QComboBox* m_order = nullptr;
    QPointer<TdlgArpt> m_dialog;
};

} // namespace wg
