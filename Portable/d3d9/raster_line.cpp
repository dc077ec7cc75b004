// One-pixel lines: one pixel per step along the major axis, the minor coordinate and the depth
// interpolated from the exact end points (depth is affine in screen space after the divide).
#include "d3d9/raster_pixel.h"

namespace portable
{
namespace raster
{
void DrawLine(const Target& shared, const ScreenVertex& a, const ScreenVertex& b, uint32_t color)
{
    // A copy that no pointer reaches: the pixel stores could otherwise alias the target's fields
    // and force them to be read again at every step.
    const Target target = shared;
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    const float startMajor = alongX ? a.x : a.y;
    const float spanMajor = alongX ? dx : dy;
    const float startMinor = alongX ? a.y : a.x;
    const float spanMinor = alongX ? dy : dx;
    const int majorSize = alongX ? target.width : target.height;
    const int minorSize = alongX ? target.height : target.width;
    const int first = PixelIndex(startMajor, majorSize);
    const int last = PixelIndex(alongX ? b.x : b.y, majorSize);
    const int step = first <= last ? 1 : -1;
    for (int major = first;; major += step)
    {
        const float t =
            spanMajor != 0.0f ? Bound((static_cast<float>(major) - startMajor) / spanMajor, 0.0f, 1.0f) : 0.0f;
        const int minor = PixelIndex(startMinor + t * spanMinor, minorSize);
        Plot(target, alongX ? major : minor, alongX ? minor : major, a.z + t * dz, color);
        if (major == last)
        {
            break;
        }
    }
}
} // namespace raster
} // namespace portable
