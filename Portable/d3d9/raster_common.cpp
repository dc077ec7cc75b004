// The viewport transform and the packing of depth and stencil.
#include "d3d9/clip.h"
#include "d3d9/raster_pixel.h"

namespace portable
{
namespace raster
{
uint32_t PackDepth(float z, uint32_t stencil)
{
    return (QuantiseDepth(z) << 8) | (stencil & 0xFFu);
}

ScreenVertex ToScreen(const ClipVertex& v, int width, int height)
{
    const float inverseW = 1.0f / v.w;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Normalised -1..1 maps to 0..width (left to right) and 0..height (top to bottom); pixel
    // centres sit at whole numbers, as on Direct3D 9.
    ScreenVertex s;
    s.x = Bound((v.x * inverseW + 1.0f) * 0.5f * w, 0.0f, w);
    s.y = Bound((1.0f - v.y * inverseW) * 0.5f * h, 0.0f, h);
    s.z = Bound(v.z * inverseW, 0.0f, 1.0f);
    return s;
}

void DrawPoint(const Target& target, const ScreenVertex& p, uint32_t color)
{
    const int x = PixelIndex(p.x, target.width);
    const int y = PixelIndex(p.y, target.height);
    Plot(target, x, y, p.z, color);
}
} // namespace raster
} // namespace portable
