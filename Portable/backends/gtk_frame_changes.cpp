// GTK 3 desktop backend: where a presented frame differs from the one on the screen.
// Implements FindChanges of gtk_parts.h. Both frames carry their storage's tile record
// (presenter.h): outside the tiles that either record marks, both hold their clear colour, so
// with the same clear colour only those tiles need comparing. At rest the program draws its text,
// axes and chain into a few hundred of the 3072 tiles of a 1024 x 768 frame, and each compared
// tile costs a 64-byte comparison per row, far less than painting it.
#include "gtk_parts.h"

#include <algorithm>
#include <cstring>

namespace portable::gtk
{
namespace
{
bool SameGeometry(const FrameView& a, const FrameView& b)
{
    return a.width == b.width && a.height == b.height && a.tiles.across == b.tiles.across &&
           a.tiles.down == b.tiles.down && a.tiles.shift == b.tiles.shift;
}

bool Comparable(const FrameView& shown, const FrameView& next)
{
    if (shown.pixels == nullptr || next.pixels == nullptr || shown.tiles.written == nullptr ||
        next.tiles.written == nullptr || !SameGeometry(shown, next) || shown.tiles.shift <= 0 ||
        shown.tiles.shift > 12 || shown.tiles.clearColour != next.tiles.clearColour)
    {
        return false;
    }
    // The record must cover the frame exactly.
    const int tile = 1 << shown.tiles.shift;
    return shown.tiles.across == (shown.width + tile - 1) / tile &&
           shown.tiles.down == (shown.height + tile - 1) / tile;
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

FrameChanges FindChanges(const FrameView& shown, const FrameView& next)
{
    FrameChanges changes;
    if (!Comparable(shown, next))
    {
        changes.all = true;
        return changes;
    }
    const FrameTiles& tiles = next.tiles;
    const int tile = 1 << tiles.shift;
    std::vector<FrameBox> row;          // this tile row's runs of changed tiles
    std::vector<size_t> open, nextOpen; // boxes that end where this tile row begins
    for (int tileRow = 0; tileRow < tiles.down; ++tileRow)
    {
        const int top = tileRow * tile;
        const int bottom = std::min(top + tile, next.height);
        const size_t offset = static_cast<size_t>(tileRow) * static_cast<size_t>(tiles.across);
        const uint8_t* marksShown = shown.tiles.written + offset;
        const uint8_t* marksNext = next.tiles.written + offset;
        row.clear();
        for (int column = 0; column < tiles.across; ++column)
        {
            if (marksShown[column] == 0 && marksNext[column] == 0)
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
} // namespace portable::gtk
