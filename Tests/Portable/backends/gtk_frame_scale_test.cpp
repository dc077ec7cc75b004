// The desktop's scale of the frame into the client area (AxisScale, ScreenRegion, ScaleFrame),
// without a display: at the squashed and stretched sizes a window's client area really has, no
// one-pixel line of the frame is lost or broken; at a whole multiple the frame is shown in sharp
// blocks; and redoing only the screen region of a change gives what scaling it all gives.
#include "gtk_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using portable::FrameView;
using portable::gtk::AxisScale;
using portable::gtk::FrameBox;
using portable::gtk::FrameChanges;
using portable::gtk::ScaleFilterName;
using portable::gtk::ScaleFrame;
using portable::gtk::ScreenRegion;

namespace
{
constexpr int kWidth = 1024, kHeight = 768;
constexpr uint32_t kBackground = 0x00000032u, kRed = 0x00FF0000u, kGreen = 0x0000FF00u;

// The client areas of a 1024 x 768 window: under openbox, on weston, and both at scale 2.
struct Size
{
    int width, height;
};
const Size kClientAreas[] = {{1022, 722}, {1024, 742}, {2044, 1444}, {2048, 1484}, {1024, 574}};

struct Image
{
    int width, height;
    std::vector<uint32_t> pixels;
    Image(int w, int h, uint32_t colour) : width(w), height(h), pixels(static_cast<size_t>(w) * h, colour) {}
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    FrameView View() const { return FrameView{pixels.data(), width, height, width}; }
};

Image Scaled(const Image& frame, int width, int height)
{
    Image screen(width, height, 0xDEADBEEFu);
    const AxisScale across(frame.width, width), down(frame.height, height);
    cairo_region_t* all = ScreenRegion(FrameChanges{true, {}}, across, down);
    ScaleFrame(frame.View(), across, down, all, screen.pixels.data(), width);
    cairo_region_destroy(all);
    return screen;
}

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFFu);
}

// The least share of a screen pixel that a frame pixel must have somewhere: half of it, or half of
// the part of a screen pixel it can fill when the frame is squashed to less than its size.
double LeastShare(int source, int target)
{
    return 0.5 * std::min(1.0, static_cast<double>(target) / source) - 0.005;
}
} // namespace

TEST(AxisScale, EachScreenPixelsWeightsCoverItExactly)
{
    for (const auto& [source, target] :
         {std::pair{1024, 1022}, {768, 722}, {1024, 2044}, {768, 1444}, {4, 8}, {5, 5}, {768, 574}, {7, 3}})
    {
        const AxisScale scale(source, target);
        ASSERT_EQ(scale.Target(), target);
        int expectedFirst = 0;
        for (int t = 0; t < target; ++t)
        {
            uint32_t sum = 0;
            for (int i = 0; i < scale.Taps(t); ++i)
            {
                sum += scale.Weight(t, i);
            }
            ASSERT_EQ(sum, AxisScale::kWhole) << source << " -> " << target << " at " << t;
            // Taps run on from where the pixel before ended, or share its last frame pixel.
            ASSERT_TRUE(scale.First(t) == expectedFirst || scale.First(t) == expectedFirst - 1)
                << source << " -> " << target << " at " << t;
            expectedFirst = scale.First(t) + scale.Taps(t);
        }
        EXPECT_EQ(expectedFirst, source) << "the last screen pixel ends with the frame";
    }
}

TEST(AxisScale, EveryFramePixelHasAScreenPixelOfAtLeastHalfItsStrength)
{
    // Nearest sampling loses whole frame pixels at these sizes; area averaging splits one over
    // two screen pixels at worst, half of it in each.
    for (const auto& [source, target] :
         {std::pair{1024, 1022}, {768, 722}, {768, 742}, {1024, 2044}, {768, 1444}, {768, 574}})
    {
        const AxisScale scale(source, target);
        std::vector<uint32_t> strongest(static_cast<size_t>(source), 0);
        for (int t = 0; t < target; ++t)
        {
            for (int i = 0; i < scale.Taps(t); ++i)
            {
                uint32_t& best = strongest[static_cast<size_t>(scale.First(t) + i)];
                best = std::max(best, scale.Weight(t, i));
            }
        }
        const uint32_t weakest = *std::min_element(strongest.begin(), strongest.end());
        EXPECT_GE(weakest, AxisScale::kWhole * LeastShare(source, target)) << source << " -> " << target;
    }
}

TEST(AxisScale, AWholeMultipleIsNearestSampling)
{
    const AxisScale twice(4, 8), same(5, 5), squashed(768, 722);
    EXPECT_TRUE(twice.Single());
    EXPECT_TRUE(same.Single());
    EXPECT_FALSE(squashed.Single());
    EXPECT_EQ(std::vector<int>({twice.First(0), twice.First(1), twice.First(2), twice.First(7)}),
              std::vector<int>({0, 0, 1, 3}));
    EXPECT_EQ(twice.FirstCovering(1), 2);
    EXPECT_EQ(twice.EndCovering(1), 2);
    EXPECT_EQ(twice.FirstCovering(4), 8);
    EXPECT_STREQ(ScaleFilterName(1024, 768, 2048, 1536), "nearest");
    EXPECT_STREQ(ScaleFilterName(1024, 768, 1024, 768), "nearest");
    EXPECT_STREQ(ScaleFilterName(1024, 768, 1022, 722), "area");
    EXPECT_STREQ(ScaleFilterName(1024, 768, 2048, 1484), "area");
}

TEST(ScaleFrame, NoOnePixelLineIsLostOrBroken)
{
    // A red line along every fifth row and a green one down every fifth column, beginning at each
    // offset in turn, so that every row and column of the frame carries a line once.
    for (int offset = 0; offset < 5; ++offset)
    {
        Image frame(kWidth, kHeight, kBackground);
        for (int y = offset; y < kHeight; y += 5)
            for (int x = 0; x < kWidth; ++x)
                frame.At(x, y) = kRed;
        for (int x = offset; x < kWidth; x += 5)
            for (int y = 0; y < kHeight; ++y)
                if (frame.At(x, y) != kRed)
                    frame.At(x, y) = kGreen;
        for (const Size& area : kClientAreas)
        {
            Image screen = Scaled(frame, area.width, area.height);
            const AxisScale across(kWidth, area.width), down(kHeight, area.height);
            const int leastRed = static_cast<int>(255 * LeastShare(kHeight, area.height));
            const int leastGreen = static_cast<int>(255 * LeastShare(kWidth, area.width));
            // Each line's screen rows (columns): in every screen column (row) along the whole
            // line, one of them shows it at half strength or more (red and green together where
            // the lines cross).
            for (int line = offset; line < kHeight; line += 5)
            {
                const int top = down.FirstCovering(line), bottom = down.EndCovering(line + 1);
                int columnsShown = 0;
                for (int x = 0; x < area.width; ++x)
                {
                    int strongest = 0;
                    for (int y = top; y < bottom; ++y)
                        strongest = std::max(strongest, Channel(screen.At(x, y), 16));
                    columnsShown += strongest >= leastRed ? 1 : 0;
                }
                ASSERT_EQ(columnsShown, area.width) << "red row " << line << " at " << area.width << "x" << area.height;
            }
            for (int line = offset; line < kWidth; line += 5)
            {
                const int left = across.FirstCovering(line), right = across.EndCovering(line + 1);
                int rowsShown = 0;
                for (int y = 0; y < area.height; ++y)
                {
                    int strongest = 0;
                    for (int x = left; x < right; ++x)
                        strongest = std::max(strongest, Channel(screen.At(x, y), 8) + Channel(screen.At(x, y), 16));
                    rowsShown += strongest >= leastGreen ? 1 : 0;
                }
                ASSERT_EQ(rowsShown, area.height)
                    << "green column " << line << " at " << area.width << "x" << area.height;
            }
        }
    }
}

TEST(ScaleFrame, AWholeMultipleShowsOnlyTheFramesColours)
{
    Image frame(kWidth, kHeight, kBackground);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame.At(x, y) = (x + y) % 2 == 0 ? kRed : kBackground;
    const Image screen = Scaled(frame, 2 * kWidth, 2 * kHeight);
    for (int y = 0; y < 2 * kHeight; ++y)
        for (int x = 0; x < 2 * kWidth; ++x)
            ASSERT_EQ(screen.pixels[static_cast<size_t>(y) * screen.width + x], frame.At(x / 2, y / 2))
                << x << "," << y;
}

TEST(ScaleFrame, RedoingTheScreenRegionOfAChangeGivesTheWholeScale)
{
    Image before(kWidth, kHeight, kBackground);
    Image after = before;
    // Changed boxes at the frame's corners, edges and middle, a pixel wide and larger.
    const FrameBox boxes[] = {
        {0, 0, 1, 1}, {1023, 767, 1024, 768}, {500, 0, 501, 768}, {0, 383, 1024, 384}, {17, 29, 83, 61}};
    for (const FrameBox& box : boxes)
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                after.At(x, y) = kGreen + static_cast<uint32_t>(x % 7);
    const FrameChanges changes{false, std::vector<FrameBox>(std::begin(boxes), std::end(boxes))};
    for (const Size& area : kClientAreas)
    {
        Image screen = Scaled(before, area.width, area.height);
        const AxisScale across(kWidth, area.width), down(kHeight, area.height);
        cairo_region_t* region = ScreenRegion(changes, across, down);
        ScaleFrame(after.View(), across, down, region, screen.pixels.data(), area.width);
        cairo_region_destroy(region);
        EXPECT_EQ(screen.pixels, Scaled(after, area.width, area.height).pixels) << area.width << "x" << area.height;
    }
}

TEST(ScaleFrame, ScalesThatAreNotTheFramesChangeNothing)
{
    const Image frame(kWidth, kHeight, kRed);
    Image screen(100, 100, kBackground);
    const AxisScale across(512, 100), down(kHeight, 100);
    cairo_region_t* all = ScreenRegion(FrameChanges{true, {}}, across, down);
    ScaleFrame(frame.View(), across, down, all, screen.pixels.data(), 100);
    cairo_region_destroy(all);
    EXPECT_EQ(std::count(screen.pixels.begin(), screen.pixels.end(), kBackground), 100 * 100);
}
