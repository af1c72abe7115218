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

    void CloseForIdle() override { accept(); }
    // Any close keeps the aircraft; only the Cancel button drops it.
    void done(int result) override;
    // Cancel (and Esc): the new aircraft dropped after the question.
    void cancelAircraft();
    void reject() override { cancelAircraft(); }

private:
    TdmOps& m_ops;
    QList<db::Table*> m_lookups;
};

} // namespace wg
