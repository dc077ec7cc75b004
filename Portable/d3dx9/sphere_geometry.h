// The vertices and triangles of a D3DX sphere.
#pragma once

#include "portable/d3dx9_math.h"

#include <cstdint>
#include <vector>

namespace portable
{
// A sphere of `radius` centred on the origin with its poles on the z axis: the vertex at +z,
// then stacks - 1 rings of `slices` vertices from +z to -z (each ring starting on the +x side
// and turning towards +y), then the vertex at -z. 2 * slices * (stacks - 1) triangles, three
// indices each, wound clockwise as seen from outside, so that the outside faces are the front
// faces under D3DCULL_CCW. Requires slices >= 2 and stacks >= 2.
struct SphereGeometry
{
    std::vector<D3DXVECTOR3> positions;
    std::vector<uint32_t> indices;
};
SphereGeometry BuildSphere(float radius, uint32_t slices, uint32_t stacks);

// For each triangle edge (first to second, second to third, third to first) the index of the
// triangle sharing it, or 0xFFFFFFFF where none does: D3DX's adjacency layout.
std::vector<uint32_t> BuildAdjacency(const std::vector<uint32_t>& indices);
} // namespace portable
