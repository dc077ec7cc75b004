// The narrowing of a double to a float: rounding within range, infinities beyond it.
#include "FloatMath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
uint32_t FloatBits(float _value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &_value, sizeof bits);
    return bits;
}

// Narrowing rounds to nearest, ties to even, exactly as the conversion does within range; beyond
// it, from the largest float plus half a unit in the last place on, the result is an infinity.
TEST(NarrowToFloat, RoundsToNearestAndGivesInfinityFromTheHalfUnitAboveTheLargestFloat)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        double value;
        float expected;
    };
    const Case cases[] = {
        {0.0, 0.0f},
        {-0.0, -0.0f},
        {1.0 / 3.0, 1.0f / 3.0f},
        {1e-46, 0.0f},         // below the smallest denormal: rounds to zero
        {0x1p-149, 0x1p-149f}, // the smallest denormal
        {static_cast<double>(FLT_MAX), FLT_MAX},
        {3.4028235e38, FLT_MAX}, // printed forms of the largest float
        {3.40282347e38, FLT_MAX},
        {0x1.fffffefffffffp+127, FLT_MAX}, // just below the cut-off
        {0x1.ffffffp+127, inf},            // the cut-off: a tie, to the even neighbour
        {-0x1.fffffefffffffp+127, -FLT_MAX},
        {-0x1.ffffffp+127, -inf},
        {2.5e59, inf},
        {-2.5e59, -inf},
        {std::numeric_limits<double>::max(), inf},
        {std::numeric_limits<double>::infinity(), inf},
        {-std::numeric_limits<double>::infinity(), -inf},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FloatBits(NarrowToFloat(c.value)), FloatBits(c.expected)) << std::hexfloat << c.value;
    }
    EXPECT_TRUE(std::isnan(NarrowToFloat(std::numeric_limits<double>::quiet_NaN())));
    static_assert(NarrowToFloat(1e300) == std::numeric_limits<float>::infinity(), "usable in constant expressions");
}
} // namespace
