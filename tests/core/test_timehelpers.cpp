#include "core/timehelpers.h"
#include <cmath>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace zorv;

struct TimeCase {
    double first, second, signedResult;
};

TEST(TimeHelpers, DifferencesInHoursAndMinutes)
{
    const TimeCase cases[] = {
        {18.45, 9.30, 9.15}, {9.30, 18.45, -9.15}, {17.00, 9.00, 8},   {9.15, 8.00, 1.15},
        {8.00, 9.15, -1.15}, {8.30, 8.30, 0},      {8.59, 9.00, -0.01}, {9.75, 9.00, 1.15}, // 9.75 counts 615 minutes
        {23.59, 0.01, 23.58}, {0.00, 12.30, -12.30},
    };
    for (const TimeCase& c : cases) {
        EXPECT_NEAR(Time_Difference_Signed(c.first, c.second), c.signedResult, 1e-9) << c.first << " - " << c.second;
        EXPECT_NEAR(Time_Difference(c.first, c.second), std::fabs(c.signedResult), 1e-9) << c.first << " - " << c.second;
    }
}

TEST(TimeHelpers, DifferenceBeyondSixteenBitsOfMinutesOverflows)
{
    EXPECT_NO_THROW(Time_Difference(546.07, 0)); // 32,767 minutes
    EXPECT_THROW(Time_Difference(546.08, 0), std::overflow_error);
}

TEST(TimeHelpers, RoundUp)
{
    const std::pair<double, int> cases[] = {{12, 12}, {12.0001, 13}, {0.5, 1}, {2.01, 3}, {2, 2}, {-2.5, -2}, {0, 0}};
    for (auto [v, r] : cases)
        EXPECT_EQ(Round_Up(v), r) << v;
    EXPECT_EQ(Round_Up(32766.5), 32767);
    EXPECT_THROW(Round_Up(32767.5), std::overflow_error);
}
