// The software device's drawing: transform to clip space, drop primitives with non-finite
// coordinates, clip, cull in screen space, then fill, outline or dot them.
//
// Culling follows Direct3D: D3DCULL_CCW removes the faces whose vertices run counter-clockwise
// as seen on the screen, D3DCULL_CW the clockwise ones. On the screen (x right, y down) the
// signed area sum(x[i] * y[i+1] - x[i+1] * y[i]) is positive for clockwise vertices.
#include "d3d9/software_device_impl.h"

#include <array>

namespace portable
{
namespace
{
raster::ClipVertex ToClip(const D3DXVECTOR3& p, const D3DMATRIX& m)
{
    return raster::ClipVertex{
        p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
        p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43, p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44};
}

// Twice the signed area of the screen polygon; positive when it runs clockwise on screen.
float ScreenArea(const raster::ScreenVertex* s, int count)
{
    float area = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const raster::ScreenVertex& a = s[i];
        const raster::ScreenVertex& b = s[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

// Lighting on with no lights and the default (black) material leaves only black; lighting off
// without vertex colours gives the default diffuse colour, opaque white.
constexpr uint32_t kUnlitColor = 0xFFFFFFFFu;
constexpr uint32_t kLitWithoutLightsColor = 0xFF000000u;
} // namespace

HRESULT SoftwareDevice::DrawIndexedTriangles(const D3DXVECTOR3* vertices, size_t vertexCount, const uint32_t* indices,
                                             size_t triangleCount)
{
    if (!m_inScene || (vertices == nullptr && vertexCount > 0) || (indices == nullptr && triangleCount > 0))
    {
        return D3DERR_INVALIDCALL;
    }
    const D3DMATRIX toClip = Multiply(Multiply(m_world, m_view), m_projection);
    m_clipVertices.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
    {
        // A vertex inside the view volume is taken to the screen once, however many triangles
        // share it; the rest are clipped triangle by triangle.
        PreparedVertex& prepared = m_clipVertices[i];
        prepared.clip = ToClip(vertices[i], toClip);
        prepared.inside = raster::IsFinite(prepared.clip) && raster::OutCode(prepared.clip) == 0;
        if (prepared.inside)
        {
            prepared.screen = raster::ToScreen(prepared.clip, m_width, m_height);
        }
    }
    const raster::Target target = RasterTarget();
    const uint32_t color = m_renderStates[D3DRS_LIGHTING] != FALSE ? kLitWithoutLightsColor : kUnlitColor;
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t* triangle = indices + 3 * t;
        if (triangle[0] >= vertexCount || triangle[1] >= vertexCount || triangle[2] >= vertexCount)
        {
            continue;
        }
        DrawTriangle(m_clipVertices[triangle[0]], m_clipVertices[triangle[1]], m_clipVertices[triangle[2]], target,
                     color);
    }
    return D3D_OK;
}

void SoftwareDevice::DrawTriangle(const PreparedVertex& a, const PreparedVertex& b, const PreparedVertex& c,
                                  const raster::Target& target, uint32_t color)
{
    if (!(a.inside && b.inside && c.inside))
    {
        DrawTriangle(a.clip, b.clip, c.clip, target, color);
        return;
    }
    // Nothing to clip: the polygon is the triangle itself, with the screen vertices it would get.
    const raster::ScreenVertex screen[3] = {a.screen, b.screen, c.screen};
    DrawScreenPolygon(screen, 3, nullptr, {&a.clip, &b.clip, &c.clip}, target, color);
}

void SoftwareDevice::DrawTriangle(const raster::ClipVertex& a, const raster::ClipVertex& b, const raster::ClipVertex& c,
                                  const raster::Target& target, uint32_t color)
{
    if (!raster::IsFinite(a) || !raster::IsFinite(b) || !raster::IsFinite(c))
    {
        return;
    }
    const unsigned codeA = raster::OutCode(a);
    const unsigned codeB = raster::OutCode(b);
    const unsigned codeC = raster::OutCode(c);
    if ((codeA & codeB & codeC) != 0)
    {
        return; // wholly outside one plane
    }
    raster::ClipPolygon polygon = raster::MakeTriangle(a, b, c);
    if ((codeA | codeB | codeC) != 0)
    {
        raster::ClipToVolume(polygon);
    }
    if (polygon.count < 3)
    {
        return;
    }
    raster::ScreenVertex screen[raster::ClipPolygon::kMaxVertices];
    for (int i = 0; i < polygon.count; ++i)
    {
        screen[i] = raster::ToScreen(polygon.vertex[i], m_width, m_height);
    }
    DrawScreenPolygon(screen, polygon.count, polygon.edge, {&a, &b, &c}, target, color);
}

// The clipped polygon on the screen: culled by its winding, then dotted, outlined along the
// original edges (all of them when `edges` is null) or filled. Points are the original
// vertices that lie inside the view volume.
void SoftwareDevice::DrawScreenPolygon(const raster::ScreenVertex* screen, int count, const bool* edges,
                                       std::array<const raster::ClipVertex*, 3> originals, const raster::Target& target,
                                       uint32_t color)
{
    const float area = ScreenArea(screen, count);
    const DWORD cull = m_renderStates[D3DRS_CULLMODE];
    if ((cull == D3DCULL_CCW && !(area > 0.0f)) || (cull == D3DCULL_CW && !(area < 0.0f)))
    {
        return;
    }
    switch (m_renderStates[D3DRS_FILLMODE])
    {
    case D3DFILL_POINT:
        for (const raster::ClipVertex* original : originals)
        {
            if (raster::OutCode(*original) == 0)
            {
                raster::DrawPoint(target, raster::ToScreen(*original, m_width, m_height), color);
            }
        }
        break;
    case D3DFILL_WIREFRAME:
        for (int i = 0; i < count; ++i)
        {
            if (edges == nullptr || edges[i])
            {
                raster::DrawLine(target, screen[i], screen[(i + 1) % count], color);
            }
        }
        break;
    default:
        for (int i = 1; i + 1 < count; ++i)
        {
            raster::FillTriangle(target, screen[0], screen[i], screen[i + 1], color);
        }
        break;
    }
}

HRESULT SoftwareDevice::DrawPolyline(const D3DXVECTOR3* points, size_t count, const D3DMATRIX& toClip, D3DCOLOR color)
{
    if (!m_inScene || (points == nullptr && count > 0))
    {
        return D3DERR_INVALIDCALL;
    }
    // The line object sets up its own states for the draw, as D3DX does: no depth test and no
    // depth write, so a line always shows over what was drawn before it and a later line on the
    // same pixels (a link lying on an axis) wins everywhere instead of fighting over rounding.
    raster::Target target = RasterTarget();
    target.depthTest = false;
    target.depthWrite = false;
    for (size_t i = 0; i + 1 < count; ++i)
    {
        raster::ClipVertex start = ToClip(points[i], toClip);
        raster::ClipVertex end = ToClip(points[i + 1], toClip);
        if (raster::ClipSegment(start, end))
        {
            raster::DrawLine(target, raster::ToScreen(start, m_width, m_height),
                             raster::ToScreen(end, m_width, m_height), color);
        }
    }
    return D3D_OK;
}
} // namespace portable
