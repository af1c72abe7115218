#pragma once

#include "readonlysession.h"

#include <QDeadlineTimer>

namespace wg::db {

// One engine's side of a read-only session; see ReadOnlySession.
struct ReadOnlySession::Engine {
    virtual ~Engine() = default;
    virtual ReadResult run(const QString& sql, const QVariantList& params, const ReadLimits& limits) = 0;
    virtual void cancel() = 0;

    // Whether cancel() was called: a stop then reads as cancelled, not as timed out.
    std::atomic<bool> cancelled{false};
};

std::unique_ptr<ReadOnlySession::Engine> makePostgresReadEngine(const QString& uri);
std::unique_ptr<ReadOnlySession::Engine> makeSqliteReadEngine(const QString& file);

} // namespace wg::db
