#pragma once
#include <QList>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zorv::payroll {

// A set of record keys (employee ids) tested against every row of a month: a bit for each key
// up to the largest when the keys lie close together, as a company's employee ids do, so that a
// large company's set stays in the processor's cache; a hash set when they are scattered.
class IdSet {
public:
    IdSet() = default;
    template <class Container>
    explicit IdSet(const Container& ids)
    {
        qint64 top = -1;
        bool negative = false;
        for (const auto id : ids) {
            top = std::max<qint64>(top, id);
            negative = negative || id < 0;
        }
        const qint64 count = qint64(ids.size());
        if (!negative && top >= 0 && top <= 64 * count + 65536) {
            m_bits.assign(size_t(top / 64 + 1), 0);
            for (const auto id : ids)
                m_bits[size_t(id) / 64] |= std::uint64_t(1) << (size_t(id) % 64);
        } else {
            m_hashed = true;
            m_hash.reserve(qsizetype(count));
            for (const auto id : ids)
                m_hash.insert(int(id));
        }
    }
    bool contains(qint64 id) const
    {
        if (m_hashed)
            return id >= INT32_MIN && id <= INT32_MAX && m_hash.contains(int(id));
        return id >= 0 && size_t(id) / 64 < m_bits.size() && (m_bits[size_t(id) / 64] >> (size_t(id) % 64) & 1U) != 0;
    }

private:
    std::vector<std::uint64_t> m_bits;
    QSet<int> m_hash;
    bool m_hashed = false;
};

} // namespace zorv::payroll
