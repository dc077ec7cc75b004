// The desktop's frame painter without a display: a frame the device shares is shown from its own
// storage and released with the next one, any other frame is copied, malformed frames are
// refused, and the near-1:1 scale into the client area leaves every pixel one of the frame's.
#include "gtk_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using portable::FrameView;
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

// Paints the held frame into an image of the given size; its pixels, rows packed.
std::vector<uint32_t> PaintInto(const FramePainter& painter, int width, int height)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(target);
    painter.Paint(cr, width, height);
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
    ASSERT_TRUE(painter.Hold(FrameView{first->data(), kWidth, kHeight, kWidth}, first));
    EXPECT_EQ(painter.Shown().pixels, first->data()); // not copied
    EXPECT_EQ(first.use_count(), 2);
    auto second = Checkerboard(0x00FF0000u, 0x0000FF00u);
    ASSERT_TRUE(painter.Hold(FrameView{second->data(), kWidth, kHeight, kWidth}, second));
    EXPECT_EQ(first.use_count(), 1); // the device may draw into it again
    EXPECT_EQ(painter.Shown().pixels, second->data());
}

TEST(FramePainter, AFrameNotSharedIsCopiedWithItsRowsPacked)
{
    FramePainter painter;
    const int pitch = kWidth + 16;
    auto source = Checkerboard(0x00FFFFFFu, 0x00000032u, pitch);
    ASSERT_TRUE(painter.Hold(FrameView{source->data(), kWidth, kHeight, pitch}, nullptr));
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
    ASSERT_TRUE(painter.Hold(FrameView{held->data(), kWidth, kHeight, kWidth}, held));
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
        EXPECT_FALSE(painter.Hold(frame, nullptr));
        EXPECT_EQ(painter.Shown().pixels, held->data());
    }
}

TEST(FramePainter, TheNearOneToOneScaleKeepsEveryPixelSharp)
{
    // The client area below a window manager's caption and the menu bar, in a 1024 x 768 window.
    FramePainter painter;
    auto frame = Checkerboard(0x00FFFFFFu, 0x00000032u);
    ASSERT_TRUE(painter.Hold(FrameView{frame->data(), kWidth, kHeight, kWidth}, frame));
    const std::vector<uint32_t> painted = PaintInto(painter, 1022, 722);
    const std::set<uint32_t> colours(painted.begin(), painted.end());
    EXPECT_EQ(colours, (std::set<uint32_t>{0x00FFFFFFu, 0x00000032u})) << "a blended colour: the scale blurs";
}

TEST(FramePainter, BeforeTheFirstFrameTheAreaIsBlack)
{
    const FramePainter painter;
    const std::vector<uint32_t> painted = PaintInto(painter, 64, 48);
    EXPECT_EQ(std::set<uint32_t>(painted.begin(), painted.end()), std::set<uint32_t>{0u});
}
