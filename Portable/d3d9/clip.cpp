// Clipping of segments (Liang-Barsky) and convex polygons (Sutherland-Hodgman) against the
// seven planes of the view volume, in homogeneous clip space.
#include "d3d9/clip.h"

#include <cmath>

namespace portable
{
namespace raster
{
namespace
{
// Perspective divides by w; keeping w at least this large keeps the quotients finite.
constexpr float kMinW = 1e-6f;
constexpr int kPlaneCount = 7;

// Signed distance of v from plane `plane`, non-negative inside.
float Distance(const ClipVertex& v, int plane)
{
    switch (plane)
    {
    case 0:
        return v.w + v.x;
    case 1:
        return v.w - v.x;
    case 2:
        return v.w + v.y;
    case 3:
        return v.w - v.y;
    case 4:
        return v.z;
    case 5:
        return v.w - v.z;
    default:
        return v.w - kMinW;
    }
}

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t)
{
    return ClipVertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}
} // namespace

bool IsFinite(const ClipVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

unsigned OutCode(const ClipVertex& v)
{
    unsigned code = 0;
    for (int plane = 0; plane < kPlaneCount; ++plane)
    {
        if (Distance(v, plane) < 0.0f)
        {
            code |= 1u << plane;
        }
    }
    return code;
}

bool ClipSegment(ClipVertex& a, ClipVertex& b)
{
    if (!IsFinite(a) || !IsFinite(b))
    {
        return false;
    }
    float enter = 0.0f;
    float leave = 1.0f;
    for (int plane = 0; plane < kPlaneCount; ++plane)
    {
        const float da = Distance(a, plane);
        const float db = Distance(b, plane);
        if (da < 0.0f && db < 0.0f)
        {
            return false;
        }
        if (da < 0.0f)
        {
            enter = std::fmax(enter, da / (da - db));
        }
        else if (db < 0.0f)
        {
            leave = std::fmin(leave, da / (da - db));
        }
    }
    if (enter > leave)
    {
        return false;
    }
    const ClipVertex start = a;
    const ClipVertex end = b;
    if (enter > 0.0f)
    {
        a = Lerp(start, end, enter);
    }
    if (leave < 1.0f)
    {
        b = Lerp(start, end, leave);
    }
    return true;
}

ClipPolygon MakeTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    ClipPolygon polygon;
    polygon.vertex[0] = a;
    polygon.vertex[1] = b;
    polygon.vertex[2] = c;
    polygon.edge[0] = polygon.edge[1] = polygon.edge[2] = true;
    polygon.count = 3;
    return polygon;
}

void ClipToVolume(ClipPolygon& polygon)
{
    for (int i = 0; i < polygon.count; ++i)
    {
        if (!IsFinite(polygon.vertex[i]))
        {
            polygon.count = 0;
            return;
        }
    }
    for (int plane = 0; plane < kPlaneCount && polygon.count > 0; ++plane)
    {
        ClipPolygon clipped;
        for (int i = 0; i < polygon.count; ++i)
        {
            const int next = (i + 1) % polygon.count;
            const ClipVertex& current = polygon.vertex[i];
            const ClipVertex& following = polygon.vertex[next];
            const float dc = Distance(current, plane);
            const float dn = Distance(following, plane);
            // Each plane adds at most one vertex to a convex polygon; the bound is a safeguard.
            if (dc >= 0.0f && clipped.count < ClipPolygon::kMaxVertices)
            {
                clipped.vertex[clipped.count] = current;
                clipped.edge[clipped.count] = polygon.edge[i];
                ++clipped.count;
            }
            if ((dc >= 0.0f) != (dn >= 0.0f) && clipped.count < ClipPolygon::kMaxVertices)
            {
                clipped.vertex[clipped.count] = Lerp(current, following, dc / (dc - dn));
                // Leaving the volume, the next edge runs along the plane: not an original edge.
                clipped.edge[clipped.count] = dc < 0.0f && polygon.edge[i];
                ++clipped.count;
            }
        }
        if (clipped.count < 3)
        {
            clipped.count = 0;
        }
        polygon = clipped;
    }
}
} // namespace raster
} // namespace portable
