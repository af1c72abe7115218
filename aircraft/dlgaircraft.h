#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>

namespace wg::db {
class Table;
}

namespace wg {

class TdmOps;

// "Add New Aircraft": an aircraft typed where none is on file, already being inserted with
// its tail number; its category, class, type, tags and 293 check. OK keeps it.
class TdlgAircraft : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    explicit TdlgAircraft(TdmOps& ops, QWidget* parent = nullptr);
    ~TdlgAircraft() override;

    void CloseForIdle() override { reject(); }
    void accept() override;
    void reject() override;

private:
    TdmOps& m_ops;
    QList<db::Table*> m_lookups;
};

} // namespace wg
