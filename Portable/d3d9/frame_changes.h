// Where a presented frame may differ from the frame the device presented before it, found from
// the records of what was drawn (clear_tracking.h) rather than from the pixels: outside the tiles
// that a frame drew into since its buffer's last whole clear, the frame holds that clear's value,
// so two frames cleared to the same value can differ only in the tiles that either of them drew.
// The display paints only those, comparing a few tiles instead of whole frames.
#pragma once

#include "d3d9/clear_tracking.h"

#include <cstdint>
#include <vector>

namespace portable
{
class FrameChanges
{
public:
    // Compares the frame that `record` describes with the frame taken before it, and keeps it for
    // the next comparison. Returns the tiles in which the two may differ, one byte per tile in the
    // layout of the record's map (nonzero: may differ), valid until the next call; or null when
    // they cannot be compared: the first frame, one after Forget, a buffer of another size, or a
    // clear to another value (or none) in either frame.
    const uint8_t* Take(const DrawnTiles& record);

    // The next frame is compared with nothing (its buffers are new).
    void Forget() { m_known = false; }

private:
    bool m_known = false; // the frame taken last knew the value of its clear
    uint32_t m_value = 0; // and this was it
    int m_across = 0;
    std::vector<uint8_t> m_previous; // the tiles it drew into
    std::vector<uint8_t> m_changed;
};
} // namespace portable
