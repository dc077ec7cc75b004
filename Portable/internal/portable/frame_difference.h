// Where a presented frame differs from the frame shown before it, for a presenter that shows
// only what changed (the desktop window, the page's canvas). Only the tiles in which the device
// says the frame may differ (FrameView::changedTiles) are compared with the shown frame.
#pragma once

#include "portable/presenter.h"

#include <vector>

namespace portable
{
// A box of frame pixels, [left, right) x [top, bottom).
struct FrameBox
{
    int left, top, right, bottom;
};

// Where a frame differs from another: everywhere, nowhere (no boxes), or in the boxes.
struct FrameDifference
{
    bool all = false;
    std::vector<FrameBox> boxes; // whole tiles cut to the frame, not overlapping
    bool None() const { return !all && boxes.empty(); }
};

// Where `next` differs from `shown`, the frame presented before it. Everywhere when that cannot
// be told: no changed tiles, no frame shown before, frames of other sizes. Runs of changed tiles
// along a row make one box, and a run with the same ends as one just above makes it taller.
FrameDifference FindFrameDifference(const FrameView& shown, const FrameView& next);
} // namespace portable
