#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>
#include <functional>

namespace wg::db {
class DataSource;
}

namespace wg {

// A memo editor with its navigator, bound to a field of a source; the caller gives the edit
// command (its rights and checks) and the colour of the memo.
class TdlgMemo : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgMemo(const QString& title, db::DataSource* source, const QString& field, const QColor& colour,
             std::function<void()> edit, QWidget* parent = nullptr);

    void CloseForIdle() override { reject(); }
    void done(int result) override;

private:
    db::DataSource* m_source;
};

} // namespace wg
