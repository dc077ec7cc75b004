// Where a presented frame differs from the one shown (frame_difference.h). The device tells
// with each frame the tiles in which it may differ from the frame presented before it
// (FrameView::changedTiles, from its record of what it drew into each buffer since that buffer's
// clear); only those tiles are compared with the frame shown, row by row. At rest the program
// draws its text, axes and chain into a few hundred of the 3072 tiles of a 1024 x 768 frame, and
// each compared tile costs a 64-byte comparison per row, far less than painting it.
#include "portable/frame_difference.h"

#include <algorithm>
#include <cstring>

namespace portable
{
namespace
{
bool Comparable(const FrameView& shown, const FrameView& next)
{
    if (shown.pixels == nullptr || next.pixels == nullptr || next.changedTiles == nullptr ||
        shown.width != next.width || shown.height != next.height || next.changedTileSize <= 0 ||
        next.changedTileSize > 4096)
    {
        return false;
    }
    // The record must cover the frame exactly.
    return next.changedTilesAcross == (next.width + next.changedTileSize - 1) / next.changedTileSize;
}

bool TileDiffers(const FrameView& a, const FrameView& b, const FrameBox& box)
{
    const size_t bytes = static_cast<size_t>(box.right - box.left) * sizeof(uint32_t);
    for (int y = box.top; y < box.bottom; ++y)
    {
        const uint32_t* rowA = a.pixels + static_cast<size_t>(y) * static_cast<size_t>(a.pitch) + box.left;
        const uint32_t* rowB = b.pixels + static_cast<size_t>(y) * static_cast<size_t>(b.pitch) + box.left;
        if (std::memcmp(rowA, rowB, bytes) != 0)
        {
            return true;
        }
    }
    return false;
}
} // namespace

FrameDifference FindFrameDifference(const FrameView& shown, const FrameView& next)
{
    FrameDifference changes;
    if (!Comparable(shown, next))
    {
        changes.all = true;
        return changes;
    }
    const int tile = next.changedTileSize;
    const int across = next.changedTilesAcross;
    const int down = (next.height + tile - 1) / tile;
    std::vector<FrameBox> row;          // this tile row's runs of changed tiles
    std::vector<size_t> open, nextOpen; // boxes that end where this tile row begins
    for (int tileRow = 0; tileRow < down; ++tileRow)
    {
        const int top = tileRow * tile;
        const int bottom = std::min(top + tile, next.height);
        const uint8_t* marks = next.changedTiles + static_cast<size_t>(tileRow) * static_cast<size_t>(across);
        row.clear();
        for (int column = 0; column < across; ++column)
        {
            if (marks[column] == 0)
            {
                continue;
            }
            const FrameBox box{column * tile, top, std::min((column + 1) * tile, next.width), bottom};
            if (!TileDiffers(shown, next, box))
            {
                continue;
            }
            if (!row.empty() && row.back().right == box.left)
            {
                row.back().right = box.right; // a run along the row grows the box before it
            }
            else
            {
                row.push_back(box);
            }
        }
        // A run with the same ends as a box just above it makes that box taller.
        nextOpen.clear();
        for (const FrameBox& box : row)
        {
            size_t index = changes.boxes.size();
            for (size_t candidate : open)
            {
                FrameBox& above = changes.boxes[candidate];
                if (above.left == box.left && above.right == box.right)
                {
                    above.bottom = box.bottom;
                    index = candidate;
                    break;
                }
            }
            if (index == changes.boxes.size())
            {
                changes.boxes.push_back(box);
            }
            nextOpen.push_back(index);
        }
        open.swap(nextOpen);
    }
    return changes;
}
} // namespace portable
