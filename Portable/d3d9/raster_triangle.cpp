// Solid triangles: every pixel whose centre lies inside, edges shared by two triangles drawn
// once (top-left rule), depth interpolated with the screen-space barycentric weights.
#include "d3d9/raster_pixel.h"

#include <algorithm>

namespace portable
{
namespace raster
{
namespace
{
// Twice the signed area of a, b, p; positive when a, b, p turn clockwise on screen (y down).
float EdgeFunction(const ScreenVertex& a, const ScreenVertex& b, float px, float py)
{
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// With clockwise winding, a pixel exactly on an edge belongs to the triangle when the edge is a
// top edge (horizontal, running right) or a left edge (running up).
bool IsTopLeft(const ScreenVertex& a, const ScreenVertex& b)
{
    const float ex = b.x - a.x;
    const float ey = b.y - a.y;
    return ey < 0.0f || (ey == 0.0f && ex > 0.0f);
}

bool Inside(float e, bool topLeft)
{
    return e > 0.0f || (e == 0.0f && topLeft);
}
} // namespace

void FillTriangle(const Target& target, const ScreenVertex& a, const ScreenVertex& inputB, const ScreenVertex& inputC,
                  uint32_t color)
{
    ScreenVertex b = inputB;
    ScreenVertex c = inputC;
    float area = EdgeFunction(a, b, c.x, c.y);
    if (area == 0.0f || !std::isfinite(area))
    {
        return;
    }
    if (area < 0.0f)
    {
        std::swap(b, c);
        area = -area;
    }
    const float maxX = static_cast<float>(target.width - 1);
    const float maxY = static_cast<float>(target.height - 1);
    const int x0 = static_cast<int>(Bound(std::ceil(std::min({a.x, b.x, c.x})), 0.0f, maxX));
    const int x1 = static_cast<int>(Bound(std::floor(std::max({a.x, b.x, c.x})), 0.0f, maxX));
    const int y0 = static_cast<int>(Bound(std::ceil(std::min({a.y, b.y, c.y})), 0.0f, maxY));
    const int y1 = static_cast<int>(Bound(std::floor(std::max({a.y, b.y, c.y})), 0.0f, maxY));
    const bool topLeftAB = IsTopLeft(a, b);
    const bool topLeftBC = IsTopLeft(b, c);
    const bool topLeftCA = IsTopLeft(c, a);
    const float inverseArea = 1.0f / area;
    for (int y = y0; y <= y1; ++y)
    {
        const float py = static_cast<float>(y);
        for (int x = x0; x <= x1; ++x)
        {
            const float px = static_cast<float>(x);
            const float eAB = EdgeFunction(a, b, px, py);
            const float eBC = EdgeFunction(b, c, px, py);
            const float eCA = EdgeFunction(c, a, px, py);
            if (Inside(eAB, topLeftAB) && Inside(eBC, topLeftBC) && Inside(eCA, topLeftCA))
            {
                const float z = a.z + (b.z - a.z) * (eCA * inverseArea) + (c.z - a.z) * (eAB * inverseArea);
                Plot(target, x, y, z, color);
            }
        }
    }
}
} // namespace raster
} // namespace portable
