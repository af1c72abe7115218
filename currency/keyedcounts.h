/*
 * Sums fixed-width arrays of counts under a three-string key, kept in a small list that is
 * searched linearly. add merges into the matching entry or appends a new one while there is room,
 * and counts reads back the sum.
 */
#pragma once

#include <QList>
#include <QString>
#include <array>

namespace wg {

// Counts kept per (category, class, type) key, at most 15 keys: a key that finds every place
// taken is not counted.
template <int Width>
class KeyedCounts {
public:
    static constexpr int kMaxKeys = 15;
    using Counts = std::array<int, Width>;

    void clear() { m_entries.clear(); }

    void add(const QString& category, const QString& cls, const QString& type, const Counts& counts)
    {
        const Key key{category, cls, type};
        // Keys compare exactly, including case, so the callers must normalise the strings before
        // adding.
        for (Entry& entry : m_entries)
            if (entry.key == key) {
                for (int i = 0; i < Width; ++i)
                    entry.counts[i] += counts[i];
                return;
            }
        // A sixteenth distinct key is dropped silently, while the first fifteen keys go on
        // accumulating.
        if (m_entries.size() < kMaxKeys)
            m_entries.append(Entry{key, counts});
    }

    Counts counts(const QString& category, const QString& cls, const QString& type) const
    {
        const Key key{category, cls, type};
        for (const Entry& entry : m_entries)
            if (entry.key == key)
                return entry.counts;
        // An unknown key, including one that was dropped, reads as all zeros.
        return Counts{};
    }

private:
    struct Key {
        QString category, cls, type;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Entry {
        Key key;
        Counts counts;
    };
    QList<Entry> m_entries;
};

} // namespace wg
