#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace wg::ui {

// Long work runs on the user-interface thread and lets paint events through. While it
// runs, the windows that were open when it began take no input and cannot be closed,
// so nothing can free what the work is using; windows shown after it began (its
// progress window with its Cancel) work as usual.
class InputBlock : public QObject {
    Q_OBJECT
public:
    InputBlock();
    ~InputBlock() override;
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

    // Whether long work runs now.
    static bool active() { return s_active > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool blocks(const QObject* target) const;

    QList<QPointer<QWidget>> m_blocked;
    static inline int s_active = 0;
};

} // namespace wg::ui
