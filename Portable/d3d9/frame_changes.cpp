// The comparison of two frames' records of drawing (frame_changes.h).
#include "d3d9/frame_changes.h"

namespace portable
{
const uint8_t* FrameChanges::Take(const DrawnTiles& record)
{
    uint32_t value = 0;
    const bool known = record.KnowsClearValue(&value);
    const std::vector<uint8_t>& tiles = record.Tiles();
    const bool comparable =
        known && m_known && value == m_value && record.Across() == m_across && tiles.size() == m_previous.size();
    if (comparable)
    {
        m_changed.resize(tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            // A tile drawn only in the previous frame counts too, since it has gone back to the
            // clear value: previous 1 and current 0 give 1.
            m_changed[i] = static_cast<uint8_t>(tiles[i] | m_previous[i]);
        }
    }
    // Stored even when no comparison was possible, and only after the union above has read the old
    // tiles.
    m_known = known;
    m_value = value;
    m_across = record.Across();
    m_previous = tiles;
    return comparable ? m_changed.data() : nullptr;
}
} // namespace portable
