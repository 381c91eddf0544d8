#include "foundation/context/idset.h"

#include <QList>
#include <gtest/gtest.h>

using zorv::payroll::IdSet;

namespace {

// The set answers as a hash set of the same keys would, whether its keys lie close together
// (kept as bits) or far apart, with negative keys, or none.
TEST(IdSet, AnswersAsTheKeysItWasGiven)
{
    struct Case {
        const char* what;
        QList<int> ids;
        QList<qint64> in, out;
    } cases[] = {
        {"none", {}, {}, {0, 1, -1, 64}},
        {"close together", {1, 2, 3, 63, 64, 65, 127, 128}, {1, 2, 3, 63, 64, 65, 127, 128}, {0, 4, 62, 66, 126, 129, 1000, -1}},
        {"one far key", {5, 2000000000}, {5, 2000000000}, {0, 6, 1999999999, 2000000001, 4000000000}},
        {"a negative key", {-7, 3}, {-7, 3}, {7, -3, 0}},
        {"repeated keys", {9, 9, 9}, {9}, {8, 10}},
    };
    for (const Case& c : cases) {
        const IdSet set(c.ids);
        for (qint64 id : c.in)
            EXPECT_TRUE(set.contains(id)) << c.what << ": " << id;
        for (qint64 id : c.out)
            EXPECT_FALSE(set.contains(id)) << c.what << ": " << id;
    }
}

// A large company's keys, every third one chosen: each key answers as chosen or not.
TEST(IdSet, EveryKeyOfALargeSelection)
{
    QList<int> chosen;
    for (int id = 1; id <= 100000; id += 3)
        chosen << id;
    const IdSet set(chosen);
    int found = 0;
    for (int id = 0; id <= 100002; ++id) {
        const bool expected = id >= 1 && id <= 100000 && (id - 1) % 3 == 0;
        ASSERT_EQ(set.contains(id), expected) << id;
        found += expected;
    }
    EXPECT_EQ(found, chosen.size());
}

} // namespace
