// D3DXCOLOR to D3DCOLOR: each channel clamped and rounded, packed alpha, red, green, blue from the
// high byte down, and back.
#include "portable/d3dx9_math.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// One channel through the conversion, placed in the blue byte.
DWORD Blue(float channel)
{
    // The other three channels are zero, so their bytes are zero too and the whole DWORD equals
    // the blue byte alone.
    return static_cast<DWORD>(D3DXCOLOR(0, 0, channel, 0));
}

TEST(ColorConversion, EachChannelIsClampedAndRounded)
{
    struct Case
    {
        float channel;
        DWORD byte;
    };
    // Rounding goes to the nearest byte with the half going up: 0.5 * 255 = 127.5 gives 128, 0.999
    // * 255 = 254.745 gives 255, and 0.001 * 255 = 0.255 gives 0. NaN fails ordinary comparisons,
    // so it needs its own row: it must come out as 0.
    const Case cases[] = {
        {1.0f, 255},
        {0.0f, 0},
        {0.5f, 128},
        {0.2f, 51},
        {-3.0f, 0},
        {255.0f, 255},
        {1.5f, 255},
        {-0.0f, 0},
        {0.999f, 255},
        {0.001f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Blue(c.channel), c.byte) << "channel " << c.channel;
    }
}

TEST(ColorConversion, AlphaRedGreenBlueFromTheHighByteDown)
{
    EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f)), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(1, 0, 0, 1)), 0xFFFF0000u);
    // A channel of 255.0f is clamped to full intensity and cannot spill into the neighbouring
    // byte, so the result equals the row above.
    EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(255.0f, 0, 0, 255.0f)), 0xFFFF0000u);
    EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(0, 1, 0, 0)), 0x0000FF00u);
    EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(0, 0, 1, 0.5f)), 0x800000FFu);
}

TEST(ColorConversion, FromArgbAndBack)
{
    const D3DXCOLOR colour(0x80FF4000u);
    EXPECT_EQ(colour.a, 128 / 255.0f);
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.g, 64 / 255.0f);
    EXPECT_EQ(colour.b, 0.0f);
    for (DWORD argb : {0x80FF4000u, 0xFF000032u, 0x00000000u, 0xFFFFFFFFu, 0x12345678u})
    {
        // Dividing a byte by 255 and then scaling and rounding must restore it exactly, in all
        // four positions.
        EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(argb)), argb);
    }
}
} // namespace
