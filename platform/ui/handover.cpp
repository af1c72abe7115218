#include "handover.h"

#include "platform/db/table.h"

#include <QPointer>
#include <vector>

namespace wg::ui {

namespace {
struct Holder {
    QPointer<db::Table> table;
    QPointer<QObject> holder;
    std::function<bool()> handOver;
};

std::vector<Holder>& holders()
{
    static std::vector<Holder> list;
    return list;
}

void prune()
{
    std::erase_if(holders(), [](const Holder& h) { return !h.table || !h.holder; });
}
} // namespace

void addHandOver(db::Table& table, QObject* holder, std::function<bool()> handOver)
{
    prune();
    holders().push_back(Holder{&table, holder, handOver});
    // Every post and every move from a record in edit, by the user or by code (idle
    // posting, a window's OK), asks first.
    table.events.onUpdateRecord.add(db::EventPhase::Platform, [handOver](db::Table&) {
        if (!handOver())
            throw db::SilentAbort();
    }, holder);
}

void removeHandOver(db::Table& table, QObject* holder)
{
    std::erase_if(holders(), [&](const Holder& h) { return h.table == &table && h.holder == holder; });
    table.events.onUpdateRecord.removeFor(holder);
}

bool handOverPending(db::Table& table)
{
    prune();
    // Copied: a hand-over may change the focus and so the list.
    const std::vector<Holder> list = holders();
    bool ok = true;
    for (const Holder& h : list)
        if (h.table == &table && h.holder)
            ok = h.handOver() && ok;
    return ok;
}

} // namespace wg::ui
