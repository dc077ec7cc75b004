// The record of which tiles of a buffer have been written since it was last cleared whole
// (clear_tracking.h).
#include "d3d9/clear_tracking.h"

namespace portable
{
// Tile counts round up so that a partial tile at the right or bottom edge has its own entry: a
// width of 100 gives (100 + 15) >> 4 = 7 tiles.
DrawnTiles::DrawnTiles(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_across((m_width + (1 << kTileShift) - 1) >> kTileShift),
      m_down((m_height + (1 << kTileShift) - 1) >> kTileShift),
      m_tiles(static_cast<size_t>(m_across) * static_cast<size_t>(m_down), uint8_t{1})
{
}

void DrawnTiles::MarkAll()
{
    std::fill(m_tiles.begin(), m_tiles.end(), uint8_t{1});
}

void DrawnTiles::Forget()
{
    // With m_clear false, the next ClearWhole fills every row even when its value equals m_value.
    m_clear = false;
    MarkAll();
}

bool DrawnTiles::HoldsOnlyClearValue(const PixelBox& box, uint32_t* value) const
{
    if (!m_clear)
    {
        return false;
    }
    const int left = std::max(box.left, 0);
    const int top = std::max(box.top, 0);
    const int right = std::min(box.right, m_width);
    const int bottom = std::min(box.bottom, m_height);
    // A box that is empty after the cut skips the scan and answers true.
    if (left < right && top < bottom)
    {
        for (int tileRow = top >> kTileShift; tileRow <= (bottom - 1) >> kTileShift; ++tileRow)
        {
            const uint8_t* tiles = m_tiles.data() + static_cast<size_t>(tileRow) * static_cast<size_t>(m_across);
            const uint8_t* end = tiles + ((right - 1) >> kTileShift) + 1;
            // The test is per tile, so a pixel written outside the box but in a tile it touches
            // also gives false.
            if (std::any_of(tiles + (left >> kTileShift), end, [](uint8_t t) { return t != 0; }))
            {
                return false;
            }
        }
    }
    *value = m_value;
    return true;
}
} // namespace portable
