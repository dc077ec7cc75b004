// Clipping in homogeneous clip space, the stage between the transforms and the rasteriser.
// The view volume is Direct3D's: -w <= x <= w, -w <= y <= w, 0 <= z <= w, and w is kept above a
// small positive floor so that the perspective divide that follows is always finite. Clipping
// against the whole volume (not only the near plane) bounds every screen coordinate by the
// viewport, so the rasteriser's float-to-integer conversions never see an out-of-range value.
#pragma once

namespace portable
{
namespace raster
{
struct ClipVertex
{
    float x;
    float y;
    float z;
    float w;
};

// True when all four coordinates are finite. Primitives with any other vertex draw nothing.
bool IsFinite(const ClipVertex& v);

// Bit per plane of the view volume that v lies outside of (0: inside).
unsigned OutCode(const ClipVertex& v);

// Clips the segment a-b to the view volume in place. Returns false when nothing of it is left
// (or a coordinate is not finite).
bool ClipSegment(ClipVertex& a, ClipVertex& b);

// A convex polygon being clipped. edge[i] tells whether the edge from vertex i to vertex i+1
// (wrapping) is an edge of the original primitive; edges made along a clip plane are not, so a
// wireframe draws only the primitive's own edges.
struct ClipPolygon
{
    static constexpr int kMaxVertices = 3 + 7; // a triangle gains at most one vertex per plane
    ClipVertex vertex[kMaxVertices];
    bool edge[kMaxVertices];
    int count = 0;
};

// Starts a polygon from a triangle, all three edges original.
ClipPolygon MakeTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);

// Clips the polygon to the view volume in place; count is 0 when nothing is left.
void ClipToVolume(ClipPolygon& polygon);
} // namespace raster
} // namespace portable
