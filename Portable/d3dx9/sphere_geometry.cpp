// Sphere tessellation by stacks (latitude rings) and slices (longitude), and its adjacency.
#include "d3dx9/sphere_geometry.h"

#include <cmath>
#include <map>
#include <utility>

namespace portable
{
SphereGeometry BuildSphere(float radius, uint32_t slices, uint32_t stacks)
{
    SphereGeometry sphere;
    const uint32_t rings = stacks - 1;
    sphere.positions.reserve(static_cast<size_t>(rings) * slices + 2);
    sphere.positions.emplace_back(0.0f, 0.0f, radius);
    const double pi = 3.14159265358979323846;
    for (uint32_t ring = 1; ring <= rings; ++ring)
    {
        const double polar = pi * ring / stacks;
        const double ringRadius = radius * std::sin(polar);
        const float z = static_cast<float>(radius * std::cos(polar));
        for (uint32_t slice = 0; slice < slices; ++slice)
        {
            const double azimuth = 2.0 * pi * slice / slices;
            sphere.positions.emplace_back(static_cast<float>(ringRadius * std::cos(azimuth)),
                                          static_cast<float>(ringRadius * std::sin(azimuth)), z);
        }
    }
    sphere.positions.emplace_back(0.0f, 0.0f, -radius);

    const uint32_t top = 0;
    const uint32_t bottom = rings * slices + 1;
    auto ringVertex = [slices](uint32_t ring, uint32_t slice) { return 1 + (ring - 1) * slices + slice % slices; };
    auto add = [&sphere](uint32_t a, uint32_t b, uint32_t c) {
        sphere.indices.insert(sphere.indices.end(), {a, b, c});
    };
    sphere.indices.reserve(static_cast<size_t>(6) * slices * rings);
    for (uint32_t slice = 0; slice < slices; ++slice)
    {
        add(top, ringVertex(1, slice), ringVertex(1, slice + 1));
    }
    for (uint32_t ring = 1; ring < rings; ++ring)
    {
        for (uint32_t slice = 0; slice < slices; ++slice)
        {
            const uint32_t upper = ringVertex(ring, slice);
            const uint32_t upperNext = ringVertex(ring, slice + 1);
            const uint32_t lower = ringVertex(ring + 1, slice);
            const uint32_t lowerNext = ringVertex(ring + 1, slice + 1);
            add(upper, lower, upperNext);
            add(upperNext, lower, lowerNext);
        }
    }
    for (uint32_t slice = 0; slice < slices; ++slice)
    {
        add(bottom, ringVertex(rings, slice + 1), ringVertex(rings, slice));
    }
    return sphere;
}

std::vector<uint32_t> BuildAdjacency(const std::vector<uint32_t>& indices)
{
    const size_t faces = indices.size() / 3;
    std::vector<uint32_t> adjacency(faces * 3, 0xFFFFFFFFu);
    // Directed edge -> the face it belongs to; a neighbour has the same edge the other way round.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> edgeFace;
    for (size_t face = 0; face < faces; ++face)
    {
        for (size_t corner = 0; corner < 3; ++corner)
        {
            edgeFace[{indices[face * 3 + corner], indices[face * 3 + (corner + 1) % 3]}] = static_cast<uint32_t>(face);
        }
    }
    for (size_t face = 0; face < faces; ++face)
    {
        for (size_t corner = 0; corner < 3; ++corner)
        {
            auto found = edgeFace.find({indices[face * 3 + (corner + 1) % 3], indices[face * 3 + corner]});
            if (found != edgeFace.end())
            {
                adjacency[face * 3 + corner] = found->second;
            }
        }
    }
    return adjacency;
}
} // namespace portable
