// Where the desktop finds a frame to differ from the one on the screen (FindChanges), without a
// display: only the tiles the device marks as changed are compared, a single changed pixel is
// found, identical frames give nothing to paint, and whatever cannot be told is painted whole.
#include "gtk_parts.h"

#include <gtest/gtest.h>

#include <vector>

using portable::FrameView;
using portable::gtk::FindChanges;
using portable::gtk::FrameBox;

namespace
{
constexpr int kTile = 16;
constexpr uint32_t kClear = 0xFF000032u;

// A frame of one clear colour into which tests draw pixels, marking each tile drawn into as the
// device marks it for the presenter (changed since the frame before: here, drawn in either).
struct TrackedFrame
{
    TrackedFrame(int w, int h, uint32_t clear = kClear)
        : width(w), height(h), across((w + kTile - 1) / kTile), down((h + kTile - 1) / kTile),
          pixels(static_cast<size_t>(w) * static_cast<size_t>(h), clear), marks(static_cast<size_t>(across * down), 0),
          clearColour(clear)
    {
    }
    void Draw(int x, int y, uint32_t colour)
    {
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
        Mark(x, y);
    }
    void Mark(int x, int y) { marks[static_cast<size_t>((y / kTile) * across + x / kTile)] = 1; }
    // The view the device gives with this frame, told against `before` (the tiles either drew).
    FrameView View(const TrackedFrame* before = nullptr, bool told = true)
    {
        changed = marks;
        if (before != nullptr)
        {
            for (size_t i = 0; i < changed.size() && i < before->marks.size(); ++i)
            {
                changed[i] = static_cast<uint8_t>(changed[i] | before->marks[i]);
            }
        }
        FrameView view{pixels.data(), width, height, width};
        if (told)
        {
            view.changedTiles = changed.data();
            view.changedTilesAcross = across;
            view.changedTileSize = kTile;
        }
        return view;
    }

    int width, height, across, down;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> marks, changed;
    uint32_t clearColour;
};

bool Covers(const std::vector<FrameBox>& boxes, int x, int y)
{
    for (const FrameBox& box : boxes)
    {
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST(DesktopFrameChanges, IdenticalFramesHaveNothingToPaintEvenWhereBothDrew)
{
    TrackedFrame shown(100, 60), next(100, 60);
    for (TrackedFrame* frame : {&shown, &next})
    {
        frame->Draw(5, 5, 0xFFFFFFFFu);
        frame->Draw(99, 59, 0xFFFF0000u); // in a tile cut by the frame's edges
    }
    next.Mark(50, 30); // marked, yet drawn with the clear colour
    EXPECT_TRUE(FindChanges(shown.View(), next.View(&shown)).None());
}

TEST(DesktopFrameChanges, OnePixelChangedGivesItsTileAlone)
{
    struct Case
    {
        const char* what;
        int x, y;
        bool inShown; // drawn into the shown frame (and gone from the next), else into the next
    };
    const Case cases[] = {
        {"a pixel drawn anew", 37, 21, false},
        {"a pixel rubbed out", 37, 21, true},
        {"in the last, narrower tile", 99, 59, false},
    };
    for (const Case& c : cases)
    {
        TrackedFrame shown(100, 60), next(100, 60);
        (c.inShown ? shown : next).Draw(c.x, c.y, 0xFFFFFFFFu);
        const auto changes = FindChanges(shown.View(), next.View(&shown));
        ASSERT_FALSE(changes.all) << c.what;
        ASSERT_EQ(changes.boxes.size(), 1u) << c.what;
        const FrameBox box = changes.boxes[0];
        EXPECT_TRUE(Covers(changes.boxes, c.x, c.y)) << c.what;
        EXPECT_EQ(box.left, c.x / kTile * kTile) << c.what;
        EXPECT_EQ(box.top, c.y / kTile * kTile) << c.what;
        EXPECT_LE(box.right, 100) << c.what;
        EXPECT_LE(box.bottom, 60) << c.what;
        EXPECT_LE((box.right - box.left) * (box.bottom - box.top), kTile * kTile) << c.what;
    }
}

TEST(DesktopFrameChanges, NeighbouringChangedTilesJoinIntoBoxesThatCoverEveryChange)
{
    TrackedFrame shown(128, 128), next(128, 128);
    // A block of 3 x 3 tiles and a lone tile apart from it.
    for (int y = 16; y < 64; y += 5)
    {
        for (int x = 32; x < 80; x += 5)
        {
            next.Draw(x, y, 0xFF00FF00u);
        }
    }
    next.Draw(120, 120, 0xFF00FF00u);
    const auto changes = FindChanges(shown.View(), next.View(&shown));
    ASSERT_FALSE(changes.all);
    EXPECT_EQ(changes.boxes.size(), 2u);
    for (int y = 0; y < 128; ++y)
    {
        for (int x = 0; x < 128; ++x)
        {
            const bool changed =
                shown.pixels[static_cast<size_t>(y * 128 + x)] != next.pixels[static_cast<size_t>(y * 128 + x)];
            if (changed)
            {
                ASSERT_TRUE(Covers(changes.boxes, x, y)) << x << "," << y;
            }
        }
    }
}

TEST(DesktopFrameChanges, WhatCannotBeToldIsPaintedWhole)
{
    TrackedFrame shown(64, 48), next(64, 48), otherSize(48, 48);
    struct Case
    {
        const char* what;
        FrameView shown, next;
    };
    const Case cases[] = {
        {"nothing shown yet", FrameView{nullptr, 0, 0, 0}, next.View(&shown)},
        {"the device cannot tell", shown.View(), next.View(&shown, false)},
        {"another size", shown.View(), otherSize.View(&shown)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(FindChanges(c.shown, c.next).all) << c.what;
    }
}
