#pragma once

#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/ui/idleclose.h"

#include <QDialog>

class QCheckBox;

namespace wg::ui {
class DBGrid;
class TIniOut;
} // namespace wg::ui

namespace wg {

class TdmOps;

// "Fuel Purchase Information": every leg of every flight in a grid for entering fuel
// quantities and costs after the fact, optionally only the legs still missing them.
class TfrmFuelUpd : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    explicit TfrmFuelUpd(TdmOps& ops, QWidget* parent = nullptr);
    ~TfrmFuelUpd() override;

    db::Table& legs() { return m_legs; }
    ui::DBGrid* grid() const { return m_grid; }
    void setMissingOnly(bool on);

    void CloseForIdle() override { reject(); }
    void done(int result) override;

private:
    TdmOps& m_ops;
    db::Table m_legs;
    db::DataSource m_source;
    ui::DBGrid* m_grid;
    QCheckBox* m_missingOnly;
    ui::TIniOut* m_settings;
};

} // namespace wg
