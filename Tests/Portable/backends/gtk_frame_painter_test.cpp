// The desktop's frame painter without a display: a frame the device shares is shown from its own
// storage and released with the next one, any other frame is copied, malformed frames are
// refused, the scale into the client area is sharp at a whole multiple and keeps every line
// otherwise, and a frame held with its changes paints what a fresh painter paints.
#include "gtk_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using portable::FrameView;
using portable::gtk::FrameBox;
using portable::gtk::FrameChanges;
using portable::gtk::FramePainter;

namespace
{
constexpr int kWidth = 1024, kHeight = 768;

std::shared_ptr<std::vector<uint32_t>> Checkerboard(uint32_t a, uint32_t b, int pitch = kWidth)
{
    auto pixels = std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(pitch) * kHeight, 0xDEADBEEFu);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            (*pixels)[static_cast<size_t>(y) * pitch + x] = ((x + y) % 2 == 0) ? a : b;
    return pixels;
}

const FrameChanges kEverything{true, {}};

// Paints the held frame into an image of width x height units of scale x scale pixels; its
// pixels, rows packed.
std::vector<uint32_t> PaintInto(FramePainter& painter, int width, int height, int scale = 1)
{
    width *= scale;
    height *= scale;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_set_device_scale(target, scale, scale);
    cairo_t* cr = cairo_create(target);
    painter.Paint(cr, width / scale, height / scale, scale);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0x00FFFFFFu;
    cairo_surface_destroy(target);
    return pixels;
}
} // namespace

TEST(FramePainter, ASharedFrameIsShownFromItsOwnStorageUntilTheNextOne)
{
    FramePainter painter;
    auto first = Checkerboard(0x00FFFFFFu, 0x00000032u);
    ASSERT_TRUE(painter.Hold(FrameView{first->data(), kWidth, kHeight, kWidth}, first, kEverything));
    EXPECT_EQ(painter.Shown().pixels, first->data()); // not copied
    EXPECT_EQ(first.use_count(), 2);
    auto second = Checkerboard(0x00FF0000u, 0x0000FF00u);
    ASSERT_TRUE(painter.Hold(FrameView{second->data(), kWidth, kHeight, kWidth}, second, kEverything));
    EXPECT_EQ(first.use_count(), 1); // the device may draw into it again
    EXPECT_EQ(painter.Shown().pixels, second->data());
}

TEST(FramePainter, AFrameNotSharedIsCopiedWithItsRowsPacked)
{
    FramePainter painter;
    const int pitch = kWidth + 16;
    auto source = Checkerboard(0x00FFFFFFu, 0x00000032u, pitch);
    ASSERT_TRUE(painter.Hold(FrameView{source->data(), kWidth, kHeight, pitch}, nullptr, kEverything));
    const FrameView shown = painter.Shown();
    EXPECT_NE(shown.pixels, source->data());
    EXPECT_EQ(shown.pitch, kWidth);
    source.reset(); // the caller's view is gone after the call
    for (int y : {0, 1, kHeight - 1})
        for (int x : {0, 1, kWidth - 1})
            EXPECT_EQ(shown.pixels[static_cast<size_t>(y) * kWidth + x], (x + y) % 2 == 0 ? 0x00FFFFFFu : 0x00000032u);
}

TEST(FramePainter, MalformedFramesAreRefusedAndTheHeldFrameStays)
{
    FramePainter painter;
    auto held = Checkerboard(0x00FFFFFFu, 0x00000032u);
    ASSERT_TRUE(painter.Hold(FrameView{held->data(), kWidth, kHeight, kWidth}, held, kEverything));
    const uint32_t pixel = 0;
    const FrameView malformed[] = {
        {nullptr, kWidth, kHeight, kWidth}, // no pixels
        {&pixel, 0, 1, 1},                  // no width
        {&pixel, 1, 0, 1},                  // no height
        {&pixel, 2, 1, 1},                  // rows overlap
        {&pixel, -1, 1, 1},
    };
    for (const FrameView& frame : malformed)
    {
        EXPECT_FALSE(painter.Hold(frame, nullptr, kEverything));
        EXPECT_EQ(painter.Shown().pixels, held->data());
    }
}

TEST(FramePainter, AWholeMultipleIsSharpAndASquashBlendsOnlyNeighbours)
{
    FramePainter painter;
    auto frame = Checkerboard(0x00FFFFFFu, 0x00000032u);
    ASSERT_TRUE(painter.Hold(FrameView{frame->data(), kWidth, kHeight, kWidth}, frame, kEverything));
    // At twice the size, in units of two pixels: the frame's own two colours in blocks.
    const std::vector<uint32_t> doubled = PaintInto(painter, kWidth, kHeight, 2);
    EXPECT_EQ(std::set<uint32_t>(doubled.begin(), doubled.end()), (std::set<uint32_t>{0x00FFFFFFu, 0x00000032u}));
    EXPECT_EQ(doubled[0], 0x00FFFFFFu);
    EXPECT_EQ(doubled[2], 0x00000032u);
    // The client area below a window manager's caption and the menu bar: blends of the two
    // colours only, no pixel darker or brighter than both.
    const std::vector<uint32_t> squashed = PaintInto(painter, 1022, 722);
    for (uint32_t pixel : squashed)
    {
        ASSERT_LE(pixel & 0xFFu, 0xFFu);
        ASSERT_GE(pixel & 0xFFu, 0x32u);
        ASSERT_EQ(pixel >> 16, (pixel >> 8) & 0xFFu); // red and green alike: white's share of a blend
    }
}

TEST(FramePainter, AFrameHeldWithItsChangesPaintsWhatAFreshPainterPaints)
{
    auto first = Checkerboard(0x00FFFFFFu, 0x00000032u);
    auto second = std::make_shared<std::vector<uint32_t>>(*first);
    const FrameBox changed[] = {{0, 0, 16, 16}, {1008, 752, 1024, 768}, {496, 368, 528, 400}};
    for (const FrameBox& box : changed)
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                (*second)[static_cast<size_t>(y) * kWidth + x] = 0x0000FF00u;
    for (const int scale : {1, 2})
    {
        FramePainter painter;
        ASSERT_TRUE(painter.Hold(FrameView{first->data(), kWidth, kHeight, kWidth}, first, kEverything));
        PaintInto(painter, 1022, 722, scale);
        const FrameChanges changes{false, std::vector<FrameBox>(std::begin(changed), std::end(changed))};
        ASSERT_TRUE(painter.Hold(FrameView{second->data(), kWidth, kHeight, kWidth}, second, changes));
        FramePainter fresh;
        ASSERT_TRUE(fresh.Hold(FrameView{second->data(), kWidth, kHeight, kWidth}, second, kEverything));
        EXPECT_EQ(PaintInto(painter, 1022, 722, scale), PaintInto(fresh, 1022, 722, scale)) << "scale " << scale;
    }
}

TEST(FramePainter, BeforeTheFirstFrameTheAreaIsBlack)
{
    FramePainter painter;
    const std::vector<uint32_t> painted = PaintInto(painter, 64, 48);
    EXPECT_EQ(std::set<uint32_t>(painted.begin(), painted.end()), std::set<uint32_t>{0u});
}
