// What a clear of the software device's buffers can leave out. Each buffer (either colour buffer,
// the depth-stencil buffer) records which of its 16 by 16 pixel tiles have been written since it
// was last cleared whole, and the value that clear stored (a colour, a packed depth-stencil
// word); clearing it whole to the same value again then fills only those tiles, because every
// other pixel already holds it. A new record knows nothing: the whole buffer counts as written
// until it is cleared whole. Anything that hands out a buffer's memory must mark it wholly
// written, since the record cannot see what is written through it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace portable
{
// A half-open pixel box [left, right) x [top, bottom).
struct PixelBox
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return left >= right || top >= bottom; }
};

class DrawnTiles
{
public:
    static constexpr int kTileShift = 4; // 16 by 16 pixels

    DrawnTiles(int width, int height);

    // One byte per tile, rows of `Across()` tiles: nonzero once written. The rasteriser writes it
    // directly, at ((y >> kTileShift) * Across() + (x >> kTileShift)).
    uint8_t* Map() { return m_tiles.data(); }
    const std::vector<uint8_t>& Tiles() const { return m_tiles; }
    int Across() const { return m_across; }

    void MarkAll();
    // Marks the tiles of the box, cut to the buffer.
    void Mark(const PixelBox& box)
    {
        const int left = std::max(box.left, 0);
        const int top = std::max(box.top, 0);
        const int right = std::min(box.right, m_width);
        const int bottom = std::min(box.bottom, m_height);
        if (left >= right || top >= bottom)
        {
            return;
        }
        for (int tileRow = top >> kTileShift; tileRow <= (bottom - 1) >> kTileShift; ++tileRow)
        {
            uint8_t* tiles = m_tiles.data() + static_cast<size_t>(tileRow) * static_cast<size_t>(m_across);
            for (int tile = left >> kTileShift; tile <= (right - 1) >> kTileShift; ++tile)
            {
                tiles[tile] = 1;
            }
        }
    }
    // Forgets the value of the last whole clear: after a clear that changed only part of each
    // word the record cannot say what is stored.
    void Forget();

    // Whether every pixel of the box (cut to the buffer) still holds the value of the last whole
    // clear, which `value` then receives. Never true before the first whole clear.
    bool HoldsOnlyClearValue(const PixelBox& box, uint32_t* value) const;
    // Whether every pixel outside the marked tiles holds the value of the last whole clear, which
    // `value` then receives.
    bool KnowsClearValue(uint32_t* value) const
    {
        *value = m_value;
        return m_clear;
    }

    // A whole clear to `value`: calls fill(row, left, right) for the pixel runs that need it
    // (all of them unless the last whole clear stored the same value), then records the buffer
    // as clear.
    template <typename Fill> void ClearWhole(uint32_t value, Fill fill);

private:
    int m_width;
    int m_height;
    int m_across;
    int m_down;
    bool m_clear = false; // a whole clear has happened: m_value holds what it stored
    uint32_t m_value = 0;
    std::vector<uint8_t> m_tiles;
};

template <typename Fill> void DrawnTiles::ClearWhole(uint32_t value, Fill fill)
{
    if (!m_clear || value != m_value)
    {
        for (int row = 0; row < m_height; ++row)
        {
            fill(row, 0, m_width);
        }
    }
    else
    {
        const int tile = 1 << kTileShift;
        for (int tileRow = 0; tileRow < m_down; ++tileRow)
        {
            const uint8_t* tiles = m_tiles.data() + static_cast<size_t>(tileRow) * static_cast<size_t>(m_across);
            const int top = tileRow * tile;
            const int bottom = std::min(top + tile, m_height);
            for (int first = 0; first < m_across;)
            {
                if (tiles[first] == 0)
                {
                    ++first;
                    continue;
                }
                int end = first + 1;
                while (end < m_across && tiles[end] != 0)
                {
                    ++end;
                }
                const int left = first * tile;
                const int right = std::min(end * tile, m_width);
                for (int row = top; row < bottom; ++row)
                {
                    fill(row, left, right);
                }
                first = end;
            }
        }
    }
    m_clear = true;
    m_value = value;
    std::fill(m_tiles.begin(), m_tiles.end(), uint8_t{0});
}
} // namespace portable
