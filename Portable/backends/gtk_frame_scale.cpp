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
constexpr uint64_t kHalf = uint64_t{1} << 31; // rounds a sum of weight products, a whole of 2^32

// The weights of every screen pixel sum to a whole, so no sum exceeds 255 in a whole of 2^32.
inline uint32_t Pixel(uint64_t red, uint64_t green, uint64_t blue)
{
    return static_cast<uint32_t>((red + kHalf) >> 32) << 16 | static_cast<uint32_t>((green + kHalf) >> 32) << 8 |
           static_cast<uint32_t>((blue + kHalf) >> 32);
}

// Row y of the screen, columns [left, right), from one frame row: each pixel the weighted sum of
// its taps along the row (a frame pixel's own weight across is kWhole at most, down kWhole).
void ScaleRowFromOne(const uint32_t* source, const AxisScale& across, int left, int right, uint32_t* out)
{
    for (int x = left; x < right; ++x)
    {
        const int first = across.First(x), taps = across.Taps(x);
        if (taps == 1)
        {
            out[x] = source[first] & 0x00FFFFFFu; // inside one frame pixel: itself
            continue;
        }
        uint64_t red = 0, green = 0, blue = 0;
        for (int i = 0; i < taps; ++i)
        {
            const uint32_t pixel = source[first + i];
            const uint64_t weight = across.Weight(x, i) * uint64_t{AxisScale::kWhole};
            red += weight * ((pixel >> 16) & 0xFFu);
            green += weight * ((pixel >> 8) & 0xFFu);
            blue += weight * (pixel & 0xFFu);
        }
        out[x] = Pixel(red, green, blue);
    }
}

// The frame rows of a screen row blended down, for the frame columns from `first` on: one plane
// a channel (each sum at most 255 * kWhole), so that the blending loop is a plain one.
struct BlendedRow
{
    int first = 0;
    std::vector<uint32_t> red, green, blue;
};

// The same as ScaleRowFromOne, from the frame rows blended down.
void ScaleRowFromBlend(const BlendedRow& row, const AxisScale& across, int left, int right, uint32_t* out)
{
    constexpr uint32_t kRound = AxisScale::kWhole / 2;
    for (int x = left; x < right; ++x)
    {
        const int first = across.First(x) - row.first, taps = across.Taps(x);
        const auto at = static_cast<size_t>(first);
        if (taps == 1)
        {
            // A weight of kWhole across: the sum over 2^32, rounded, is the blend over 2^16.
            const auto channel = [&](const std::vector<uint32_t>& plane) { return (plane[at] + kRound) >> 16; };
            out[x] = channel(row.red) << 16 | channel(row.green) << 8 | channel(row.blue);
            continue;
        }
        uint64_t red = 0, green = 0, blue = 0;
        for (int i = 0; i < taps; ++i)
        {
            const uint64_t weight = across.Weight(x, i);
            red += weight * row.red[at + static_cast<size_t>(i)];
            green += weight * row.green[at + static_cast<size_t>(i)];
            blue += weight * row.blue[at + static_cast<size_t>(i)];
        }
        out[x] = Pixel(red, green, blue);
    }
}
} // namespace

void ScaleFrame(const FrameView& frame, const AxisScale& across, const AxisScale& down, const cairo_region_t* region,
                uint32_t* target, int targetPitch)
{
    if (frame.pixels == nullptr || across.Source() != frame.width || down.Source() != frame.height)
    {
        return;
    }
    // Separable: a screen row's frame rows are blended down first, then across. The sums are the
    // same as blending each pixel's taps at once, so is the rounding.
    BlendedRow blended;
    const int count = cairo_region_num_rectangles(region);
    for (int n = 0; n < count; ++n)
    {
        cairo_rectangle_int_t box;
        cairo_region_get_rectangle(region, n, &box);
        const int left = std::max(box.x, 0), right = std::min(box.x + box.width, across.Target());
        const int top = std::max(box.y, 0), bottom = std::min(box.y + box.height, down.Target());
        if (left >= right || top >= bottom)
        {
            continue;
        }
        // The frame columns that the box's screen columns cover.
        const int firstColumn = across.First(left);
        const int endColumn = across.First(right - 1) + across.Taps(right - 1);
        const auto columns = static_cast<size_t>(endColumn - firstColumn);
        blended.first = firstColumn;
        for (int y = top; y < bottom; ++y)
        {
            uint32_t* out = target + static_cast<size_t>(y) * static_cast<size_t>(targetPitch);
            const int firstRow = down.First(y), rows = down.Taps(y);
            if (rows == 1)
            {
                ScaleRowFromOne(frame.pixels + static_cast<size_t>(firstRow) * static_cast<size_t>(frame.pitch), across,
                                left, right, out);
                continue;
            }
            blended.red.resize(columns);
            blended.green.resize(columns);
            blended.blue.resize(columns);
            for (int j = 0; j < rows; ++j)
            {
                const uint32_t* source = frame.pixels +
                                         static_cast<size_t>(firstRow + j) * static_cast<size_t>(frame.pitch) +
                                         static_cast<size_t>(firstColumn);
                const uint32_t weight = down.Weight(y, j);
                uint32_t* red = blended.red.data();
                uint32_t* green = blended.green.data();
                uint32_t* blue = blended.blue.data();
                const uint32_t keep = j == 0 ? 0u : ~0u; // the first row starts the sums
                for (size_t column = 0; column < columns; ++column)
                {
                    const uint32_t pixel = source[column];
                    red[column] = (red[column] & keep) + weight * ((pixel >> 16) & 0xFFu);
                    green[column] = (green[column] & keep) + weight * ((pixel >> 8) & 0xFFu);
                    blue[column] = (blue[column] & keep) + weight * (pixel & 0xFFu);
                }
            }
            ScaleRowFromBlend(blended, across, left, right, out);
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
