// Rasterisation into the software device's buffers: screen-space lines and triangles with an
// optional depth test. Screen coordinates follow Direct3D 9: pixel (i, j) has its centre at
// (i, j), x to the right, y down; depth is 0 (near) to 1 (far). Every coordinate handed in must
// lie within the viewport (the clipper guarantees it); the rasteriser clamps what rounding
// leaves just outside and never converts a value it has not bounded.
#pragma once

#include "d3d9/clear_tracking.h"

#include <cstdint>

namespace portable
{
namespace raster
{
struct ClipVertex;

struct ScreenVertex
{
    float x;
    float y;
    float z;
};

// The depth-stencil buffer packs 24 bits of depth above 8 bits of stencil (D24S8).
constexpr uint32_t kDepthMax = 0xFFFFFFu;
uint32_t PackDepth(float z, uint32_t stencil);

struct Target
{
    uint32_t* color = nullptr; // width * height pixels, rows top to bottom
    uint32_t* depth = nullptr; // null when the device has no depth buffer
    int width = 0;
    int height = 0;
    // Where the drawing is recorded for the clears (clear_tracking.h): the tiles of the colour
    // and of the depth buffer written into, in maps of tilesAcross tiles a row. Either may be
    // null.
    uint8_t* drawnTiles = nullptr;
    uint8_t* depthTiles = nullptr;
    int tilesAcross = 0;
    bool depthTest = false;  // compare with depthFunc (a D3DCMPFUNC); ignored without a buffer
    bool depthWrite = false; // write the depth of pixels that pass
    uint32_t depthFunc = 4;  // D3DCMP_LESSEQUAL
};

// Viewport transform of a clipped vertex (w > 0) to screen space for a target of that size.
ScreenVertex ToScreen(const ClipVertex& v, int width, int height);

// A one-pixel line from a to b, both end pixels included, depth interpolated along it.
void DrawLine(const Target& target, const ScreenVertex& a, const ScreenVertex& b, uint32_t color);

// The pixels whose centres lie inside the triangle (top-left fill rule), either winding.
void FillTriangle(const Target& target, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                  uint32_t color);

// One pixel at the vertex.
void DrawPoint(const Target& target, const ScreenVertex& p, uint32_t color);
} // namespace raster
} // namespace portable
