// GTK 3 desktop backend: the frame scaled into the client area.
// Implements AxisScale, ScreenRegion, ScaleFrame and ScaleFilterName of gtk_parts.h, shared by
// the X11 painter and the Wayland sub-surface.
//
// Why area averaging: the window's outer size is the frame's, so its client area is a little
// smaller (1022 x 722 under a window manager's frame) or, at a HiDPI scale, a little less than
// twice as large. Nearest sampling there drops (or doubles) whole rows and columns: a one-pixel
// line on a dropped row vanishes and a slanted one breaks into dashes. A bilinear filter keeps
// them but blurs every pixel by a phase that drifts across the frame (half and half in the
// middle of a 1022-pixel row). Each screen pixel as the average of the frame pixels it covers
// keeps every line, is the frame itself where a screen pixel lies inside one frame pixel (all but
// a few columns at these scales), and blends two neighbours only where a pixel straddles them.
// At a whole multiple (1:1, HiDPI at exactly twice) it is nearest sampling, sharp blocks.
#include "gtk_parts.h"

#include <algorithm>

namespace portable::gtk
{
AxisScale::AxisScale(int source, int target)
{
    if (source <= 0 || target <= 0)
    {
        return;
    }
    m_source = source;
    m_first.resize(static_cast<size_t>(target));
    m_start.resize(static_cast<size_t>(target) + 1);
    // In units of 1 / (source * target) of a frame pixel: target pixel t covers
    // [t * source, (t + 1) * source), frame pixel s covers [s * target, (s + 1) * target).
    const int64_t s64 = source, t64 = target;
    for (int t = 0; t < target; ++t)
    {
        const int64_t begin = t * s64, end = begin + s64;
        const int first = static_cast<int>(begin / t64);
        const int last = static_cast<int>(std::min<int64_t>((end - 1) / t64, source - 1));
        m_first[static_cast<size_t>(t)] = first;
        m_start[static_cast<size_t>(t)] = static_cast<uint32_t>(m_weights.size());
        uint32_t given = 0, largest = 0;
        size_t largestAt = m_weights.size();
        for (int s = first; s <= last; ++s)
        {
            const int64_t overlap = std::min<int64_t>(end, (s + 1) * t64) - std::max<int64_t>(begin, s * t64);
            const auto weight = static_cast<uint32_t>(overlap * kWhole / s64);
            if (weight > largest)
            {
                largest = weight;
                largestAt = m_weights.size();
            }
            m_weights.push_back(weight);
            given += weight;
        }
        // The rounding's remainder goes to the largest share: every pixel's weights sum to a whole.
        m_weights[largestAt] += kWhole - given;
        if (last > first)
        {
            m_single = false;
        }
    }
    m_start[static_cast<size_t>(target)] = static_cast<uint32_t>(m_weights.size());
}

int AxisScale::FirstCovering(int s) const
{
    // The first target pixel whose last tap is at s or beyond.
    int low = 0, high = Target();
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (First(middle) + Taps(middle) - 1 >= s)
        {
            high = middle;
        }
        else
        {
            low = middle + 1;
        }
    }
    return low;
}

int AxisScale::EndCovering(int s) const
{
    // One past the last target pixel whose first tap is before s.
    return static_cast<int>(std::lower_bound(m_first.begin(), m_first.end(), s) - m_first.begin());
}

cairo_region_t* ScreenRegion(const FrameChanges& changes, const AxisScale& across, const AxisScale& down)
{
    if (changes.all)
    {
        const cairo_rectangle_int_t whole{0, 0, across.Target(), down.Target()};
        return cairo_region_create_rectangle(&whole);
    }
    cairo_region_t* region = cairo_region_create();
    for (const FrameBox& box : changes.boxes)
    {
        const int left = across.FirstCovering(box.left);
        const int right = across.EndCovering(box.right);
        const int top = down.FirstCovering(box.top);
        const int bottom = down.EndCovering(box.bottom);
        if (left < right && top < bottom)
        {
            const cairo_rectangle_int_t rectangle{left, top, right - left, bottom - top};
            cairo_region_union_rectangle(region, &rectangle);
        }
    }
    return region;
}

namespace
{
// One channel (at `shift`) of a target pixel: the weighted sum of its taps, rounded.
uint32_t Blend(const FrameView& frame, const AxisScale& across, int x, const AxisScale& down, int y, int shift)
{
    uint64_t sum = 0;
    const int firstX = across.First(x), tapsX = across.Taps(x);
    const int firstY = down.First(y), tapsY = down.Taps(y);
    for (int j = 0; j < tapsY; ++j)
    {
        const uint32_t* row = frame.pixels + static_cast<size_t>(firstY + j) * static_cast<size_t>(frame.pitch);
        uint64_t rowSum = 0;
        for (int i = 0; i < tapsX; ++i)
        {
            rowSum += static_cast<uint64_t>(across.Weight(x, i)) * ((row[firstX + i] >> shift) & 0xFFu);
        }
        sum += rowSum * down.Weight(y, j);
    }
    const uint64_t half = uint64_t{1} << 31;
    return static_cast<uint32_t>(std::min<uint64_t>((sum + half) >> 32, 255u));
}
} // namespace

void ScaleFrame(const FrameView& frame, const AxisScale& across, const AxisScale& down, const cairo_region_t* region,
                uint32_t* target, int targetPitch)
{
    if (frame.pixels == nullptr || across.Source() != frame.width || down.Source() != frame.height)
    {
        return;
    }
    const int count = cairo_region_num_rectangles(region);
    for (int n = 0; n < count; ++n)
    {
        cairo_rectangle_int_t box;
        cairo_region_get_rectangle(region, n, &box);
        const int right = std::min(box.x + box.width, across.Target());
        const int bottom = std::min(box.y + box.height, down.Target());
        for (int y = std::max(box.y, 0); y < bottom; ++y)
        {
            uint32_t* out = target + static_cast<size_t>(y) * static_cast<size_t>(targetPitch);
            const bool oneRow = down.Taps(y) == 1;
            const uint32_t* source =
                frame.pixels + static_cast<size_t>(down.First(y)) * static_cast<size_t>(frame.pitch);
            for (int x = std::max(box.x, 0); x < right; ++x)
            {
                if (oneRow && across.Taps(x) == 1)
                {
                    out[x] = source[across.First(x)] & 0x00FFFFFFu; // inside one frame pixel: itself
                    continue;
                }
                out[x] = Blend(frame, across, x, down, y, 16) << 16 | Blend(frame, across, x, down, y, 8) << 8 |
                         Blend(frame, across, x, down, y, 0);
            }
        }
    }
}

const char* ScaleFilterName(int frameWidth, int frameHeight, int screenWidth, int screenHeight)
{
    const bool whole = frameWidth > 0 && frameHeight > 0 && screenWidth % frameWidth == 0 &&
                       screenHeight % frameHeight == 0 && screenWidth > 0 && screenHeight > 0;
    return whole ? "nearest" : "area";
}
} // namespace portable::gtk
