// The per-pixel step shared by the rasterisers: bounding a coordinate, the depth test and the
// colour and depth writes.
#pragma once

#include "d3d9/raster.h"

#include <cmath>

namespace portable
{
namespace raster
{
// v limited to [low, high]; a value that is not a number becomes low.
inline float Bound(float v, float low, float high)
{
    if (!(v >= low))
    {
        return low;
    }
    return v > high ? high : v;
}

// The pixel whose centre is nearest to coordinate v, within [0, size - 1]. The bounded value is
// never negative, so truncating it is its floor.
inline int PixelIndex(float v, int size)
{
    return static_cast<int>(Bound(v + 0.5f, 0.0f, static_cast<float>(size - 1)));
}

// 24-bit depth of z in [0, 1], computed in double so 1.0 gives exactly kDepthMax.
inline uint32_t QuantiseDepth(float z)
{
    return static_cast<uint32_t>(static_cast<double>(Bound(z, 0.0f, 1.0f)) * kDepthMax + 0.5);
}

inline bool DepthPasses(uint32_t func, uint32_t incoming, uint32_t stored)
{
    switch (func)
    {
    case 1: // D3DCMP_NEVER
        return false;
    case 2: // D3DCMP_LESS
        return incoming < stored;
    case 3: // D3DCMP_EQUAL
        return incoming == stored;
    case 5: // D3DCMP_GREATER
        return incoming > stored;
    case 6: // D3DCMP_NOTEQUAL
        return incoming != stored;
    case 7: // D3DCMP_GREATEREQUAL
        return incoming >= stored;
    case 8: // D3DCMP_ALWAYS
        return true;
    default: // D3DCMP_LESSEQUAL, and what a wrong value falls back to
        return incoming <= stored;
    }
}

// Marks the tile of pixel (x, y) in a map of the target's tiles, if there is one.
inline void MarkTile(const Target& target, uint8_t* tiles, int x, int y)
{
    if (tiles != nullptr)
    {
        tiles[static_cast<size_t>(y >> DrawnTiles::kTileShift) * static_cast<size_t>(target.tilesAcross) +
              static_cast<size_t>(x >> DrawnTiles::kTileShift)] = 1;
    }
}

// Writes one pixel at (x, y), which the caller has bounded to the target, and marks the tiles it
// writes for the clears.
inline void Plot(const Target& target, int x, int y, float z, uint32_t color)
{
    if (target.depth != nullptr && target.depthTest)
    {
        const size_t depthIndex = static_cast<size_t>(y) * static_cast<size_t>(target.width) + static_cast<size_t>(x);
        const uint32_t depth = QuantiseDepth(z);
        const uint32_t stored = target.depth[depthIndex];
        if (!DepthPasses(target.depthFunc, depth, stored >> 8))
        {
            return;
        }
        if (target.depthWrite)
        {
            target.depth[depthIndex] = (depth << 8) | (stored & 0xFFu);
            MarkTile(target, target.depthTiles, x, y);
        }
    }
    target.color[static_cast<size_t>(y) * static_cast<size_t>(target.width) + static_cast<size_t>(x)] = color;
    MarkTile(target, target.drawnTiles, x, y);
}
} // namespace raster
} // namespace portable
