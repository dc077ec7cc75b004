// GTK 3 desktop backend: nearest-pixel scaling along one axis.
// Implements NearestScale of gtk_parts.h: the table of which frame pixel each screen pixel shows,
// used to map a frame's changed boxes onto the screen and to scale frames into a buffer of the
// compositor's. At an integer scale (HiDPI) every frame pixel becomes a sharp block of pixels.
#include "gtk_parts.h"

#include <algorithm>

namespace portable::gtk
{
NearestScale::NearestScale(int source, int target) : m_source(std::max(source, 0))
{
    if (m_source == 0 || target <= 0)
    {
        return;
    }
    m_sourceOf.resize(static_cast<size_t>(target));
    // The centre of target pixel t, t + 1/2, lies at (t + 1/2) * source / target in the frame.
    const int64_t twiceTarget = 2 * static_cast<int64_t>(target);
    for (int t = 0; t < target; ++t)
    {
        const int64_t s = (2 * static_cast<int64_t>(t) + 1) * m_source / twiceTarget;
        m_sourceOf[static_cast<size_t>(t)] = static_cast<int>(std::min<int64_t>(s, m_source - 1));
    }
}

int NearestScale::FirstShowing(int s) const
{
    return static_cast<int>(std::lower_bound(m_sourceOf.begin(), m_sourceOf.end(), s) - m_sourceOf.begin());
}
} // namespace portable::gtk
