#pragma once

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

namespace wg::db {

class Table;
class DbError;

enum class PostErrorAction { Fail, Abort, Retry };

// Who installed a handler. Handlers of one event run in this order, and in the order of
// installation within one phase, whoever installed them first.
enum class EventPhase { Platform, DataCore, Rules, Window };

// One event of a table object: an ordered list of handlers. A handler installed with a
// context object goes when that object is destroyed (a window's handlers go when it
// closes); one installed without a context stays until removed by its id.
template <typename Signature>
class TableEvent;

template <typename R, typename... Args>
class TableEvent<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;
    using Id = quint64;

    Id add(EventPhase phase, Handler handler, const QObject* context = nullptr)
    {
        const Id id = ++m_lastId;
        Entry entry{id, phase, std::move(handler), context, context != nullptr};
        const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), phase,
                                         [](EventPhase p, const Entry& e) { return p < e.phase; });
        m_entries.insert(at, std::move(entry));
        return id;
    }
    void remove(Id id)
    {
        std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
    }
    // Every handler installed with this context.
    void removeFor(const QObject* context)
    {
        std::erase_if(m_entries, [context](const Entry& e) { return e.hasContext && e.context == context; });
    }

    explicit operator bool() const
    {
        return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.live(); });
    }

    // Runs every live handler in order. Handlers may add or remove handlers while they run:
    // the run works on the list as it was when it started.
    void operator()(Args... args) const
        requires std::is_void_v<R>
    {
        for (const Entry& e : snapshot())
            if (stillInstalled(e))
                e.handler(args...);
    }

    // For events that answer: the first handler whose answer is not `neutral` decides.
    template <typename T = R>
        requires(!std::is_void_v<T>)
    T first(std::type_identity_t<T> neutral, Args... args) const
    {
        for (const Entry& e : snapshot()) {
            if (!stillInstalled(e))
                continue;
            T answer = e.handler(args...);
            if (answer != neutral)
                return answer;
        }
        return neutral;
    }

    void copyFrom(const TableEvent& other)
    {
        m_entries = other.m_entries;
        m_lastId = other.m_lastId;
    }

private:
    struct Entry {
        Id id;
        EventPhase phase;
        Handler handler;
        QPointer<const QObject> context;
        bool hasContext;
        bool live() const { return !hasContext || context; }
    };
    std::vector<Entry> snapshot() const
    {
        std::vector<Entry> live;
        live.reserve(m_entries.size());
        for (const Entry& e : m_entries)
            if (e.live())
                live.push_back(e);
        return live;
    }

    // A handler removed, or whose context went, by an earlier handler of the same run is skipped.
    bool stillInstalled(const Entry& e) const
    {
        return e.live() && std::any_of(m_entries.begin(), m_entries.end(), [&e](const Entry& x) { return x.id == e.id; });
    }

    std::vector<Entry> m_entries;
    Id m_lastId = 0;
};

// The events of a table object, run synchronously by the operation named. A before-event
// handler may throw SilentAbort (or any error) to stop the operation with nothing changed.
struct TableEvents {
    using Event = TableEvent<void(Table&)>;
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll;
    Event onNewRecord, onCalcFields;
    // Before a record in edit is posted or left (a move, a post by code or by the user): the
    // controls showing it hand over what is still being typed. A handler may refuse with
    // SilentAbort; the record then stays in edit.
    Event onUpdateRecord;
    // The first handler that does not answer Fail decides what a failed post does.
    TableEvent<PostErrorAction(Table&, const DbError&)> onPostError;
    // A record filter run on this side, while the table is filtered: every handler must accept.
    TableEvent<bool(Table&)> onFilterRecord;

    // Every handler of every event installed with this context.
    void removeFor(const QObject* context)
    {
        for (Event* e : {&beforeOpen, &afterOpen, &beforeClose, &afterClose, &beforeInsert, &afterInsert, &beforeEdit,
                         &afterEdit, &beforePost, &afterPost, &beforeCancel, &afterCancel, &beforeDelete, &afterDelete,
                         &beforeScroll, &afterScroll, &onNewRecord, &onCalcFields, &onUpdateRecord})
            e->removeFor(context);
        onPostError.removeFor(context);
        onFilterRecord.removeFor(context);
    }
};

} // namespace wg::db
