// The golden-image comparison (ImageCompare.h), channel by channel; QUORVANE_UPDATE_GOLDEN=1
// writes the golden image instead of comparing with it.
#include "ImageCompare.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace test_support
{
namespace
{
int ChannelDifference(uint32_t a, uint32_t b, int shift)
{
    return std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu));
}

bool Close(uint32_t a, uint32_t b, int tolerance)
{
    return ChannelDifference(a, b, 16) <= tolerance && ChannelDifference(a, b, 8) <= tolerance &&
           ChannelDifference(a, b, 0) <= tolerance;
}
} // namespace

::testing::AssertionResult MatchesGolden(const portable::FrameView& frame, const std::string& name, int tolerance)
{
    const std::filesystem::path golden =
        std::filesystem::path(QUORVANE_SOURCE_DIR) / "Tests" / "Golden" / (name + ".png");
    std::string error;
    const char* update = std::getenv("QUORVANE_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1")
    {
        std::filesystem::create_directories(golden.parent_path());
        if (!portable::WritePng(golden.string(), frame, &error))
        {
            return ::testing::AssertionFailure() << error;
        }
        return ::testing::AssertionSuccess() << "golden image " << golden << " written";
    }
    portable::Image32 expected;
    if (!portable::ReadPng(golden.string(), &expected, &error))
    {
        return ::testing::AssertionFailure() << error << " (run with QUORVANE_UPDATE_GOLDEN=1 to create it)";
    }
    if (expected.width != frame.width || expected.height != frame.height)
    {
        return ::testing::AssertionFailure() << "frame is " << frame.width << "x" << frame.height << ", golden "
                                             << expected.width << "x" << expected.height;
    }
    std::vector<uint32_t> diff(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < frame.height; ++y)
    {
        for (int x = 0; x < frame.width; ++x)
        {
            const uint32_t actual = frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.pitch) + x];
            const bool same = Close(actual, expected.At(x, y), tolerance);
            diff[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + x] =
                same ? 0xFF000000u | ((actual >> 2) & 0x003F3F3Fu) : 0xFFFF00FFu;
            if (!same && differing++ == 0)
            {
                firstX = x;
                firstY = y;
            }
        }
    }
    if (differing == 0)
    {
        return ::testing::AssertionSuccess();
    }
    const std::filesystem::path output = std::filesystem::path(QUORVANE_TEST_OUTPUT_DIR) / "golden";
    std::filesystem::create_directories(output);
    portable::WritePng((output / (name + ".actual.png")).string(), frame);
    portable::WritePng((output / (name + ".diff.png")).string(),
                       portable::FrameView{diff.data(), frame.width, frame.height, frame.width});
    std::ostringstream first;
    first << std::hex << frame.pixels[static_cast<size_t>(firstY) * static_cast<size_t>(frame.pitch) + firstX]
          << " instead of " << expected.At(firstX, firstY);
    return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << ", the first at ("
                                         << firstX << ", " << firstY << "): 0x" << first.str() << "; see " << output;
}
} // namespace test_support
