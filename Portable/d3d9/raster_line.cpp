// One-pixel lines: one pixel per step along the major axis, the minor coordinate and the depth
// interpolated from the exact end points (depth is affine in screen space after the divide).
// The walk is compiled once for each major axis and with and without the depth test, so the
// step of a pixel holds no test that is the same for the whole line.
#include "d3d9/raster_pixel.h"

namespace portable
{
namespace raster
{
namespace
{
struct LineWalk
{
    float startMajor;
    float spanMajor;
    float startMinor;
    float spanMinor;
    float startDepth;
    float spanDepth;
    int first;
    int last;
};

template <bool kAlongX, bool kDepthTest> void Walk(const Target& target, const LineWalk& walk, uint32_t color)
{
    const int minorSize = kAlongX ? target.height : target.width;
    const size_t width = static_cast<size_t>(target.width);
    const int step = walk.first <= walk.last ? 1 : -1;
    for (int major = walk.first;; major += step)
    {
        const float t = walk.spanMajor != 0.0f
                            ? Bound((static_cast<float>(major) - walk.startMajor) / walk.spanMajor, 0.0f, 1.0f)
                            : 0.0f;
        const int minor = PixelIndex(walk.startMinor + t * walk.spanMinor, minorSize);
        const size_t index = kAlongX ? static_cast<size_t>(minor) * width + static_cast<size_t>(major)
                                     : static_cast<size_t>(major) * width + static_cast<size_t>(minor);
        if (kDepthTest)
        {
            const uint32_t depth = QuantiseDepth(walk.startDepth + t * walk.spanDepth);
            const uint32_t stored = target.depth[index];
            if (DepthPasses(target.depthFunc, depth, stored >> 8))
            {
                if (target.depthWrite)
                {
                    target.depth[index] = (depth << 8) | (stored & 0xFFu);
                }
                target.color[index] = color;
            }
        }
        else
        {
            target.color[index] = color;
        }
        if (major == walk.last)
        {
            break;
        }
    }
}
} // namespace

void DrawLine(const Target& target, const ScreenVertex& a, const ScreenVertex& b, uint32_t color)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    LineWalk walk;
    walk.startMajor = alongX ? a.x : a.y;
    walk.spanMajor = alongX ? dx : dy;
    walk.startMinor = alongX ? a.y : a.x;
    walk.spanMinor = alongX ? dy : dx;
    walk.startDepth = a.z;
    walk.spanDepth = dz;
    const int majorSize = alongX ? target.width : target.height;
    walk.first = PixelIndex(walk.startMajor, majorSize);
    walk.last = PixelIndex(alongX ? b.x : b.y, majorSize);
    const bool depthTest = target.depth != nullptr && target.depthTest;
    if (alongX)
    {
        depthTest ? Walk<true, true>(target, walk, color) : Walk<true, false>(target, walk, color);
    }
    else
    {
        depthTest ? Walk<false, true>(target, walk, color) : Walk<false, false>(target, walk, color);
    }
}
} // namespace raster
} // namespace portable
