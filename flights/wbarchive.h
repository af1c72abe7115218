#pragma once

#include <QCoreApplication>
#include <QDate>

#include <functional>

namespace wg::db {
class Connection;
}

namespace wg {

// The weight and balance figures of old legs, erased in bulk.
class WBArchive {
    Q_DECLARE_TR_FUNCTIONS(WBArchive)
public:
    // The most recent legs whose figures may go: those at least this many days old.
    static constexpr int kMinimumDays = 30;
    static constexpr int kMaximumDays = 365;

    struct Outcome {
        int erased = 0;
        bool cancelled = false;
    };
    // Clears the figures of every leg dated before the day, in one transaction. progress gets
    // the share done after each leg and returns false to stop: the legs done so far keep their
    // erasure. A failure erases nothing.
    static Outcome erase(db::Connection& connection, const QDate& before, const std::function<bool(int percent)>& progress = {});
};

} // namespace wg
