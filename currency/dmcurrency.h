#pragma once

#include "datacore/datetimevalue.h"

#include <QObject>
#include <QVariant>
#include <optional>

namespace wg {

class TdmOps;

// The currency and limitation figures of every active pilot as of a moment in a zone: block
// hours in nine periods, rest periods, the 24-hour limit moments, landings and approaches per
// category, class and type, and the checks due, into the session tables CURRENCY and
// CHECKSDUE. It only counts: the limits are judged by those who read the figures.
class TdmCurrency : public QObject {
    Q_OBJECT
public:
    enum class Mode { Full = 0, Abbreviated = 1 };

    explicit TdmCurrency(TdmOps& ops);

    // Refills CURRENCY unless nothing changed since the last compile: the same logbook stamp,
    // moment, zone, mode and logbook choice. asOf is local to the zone (zulu = local + zone).
    // True when it compiled.
    bool CompileCurrency(int zone, Mode mode, bool skipLogbook, const QDateTime& asOf);
    void CompileChecksDue();
    // The next compile runs whatever was compiled before.
    void ResetCurrencyCache();

    QDateTime lastAsOf() const { return m_asOf; }

private:
    struct Key {
        QVariant stamp;
        TDateTime asOf; // a wall time of the zone, compared as such
        int zone = 0;
        Mode mode = Mode::Full;
        bool skipLogbook = false;
        friend bool operator==(const Key&, const Key&) = default;
    };

    QVariant logbookStamp() const;
    void compile(int zone, Mode mode, bool skipLogbook, const QDateTime& asOf);

    TdmOps& m_ops;
    std::optional<Key> m_last;
    QDateTime m_asOf;
};

} // namespace wg
