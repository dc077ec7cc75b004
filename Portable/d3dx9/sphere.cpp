// D3DXCreateSphere and the sphere mesh: one subset (0) holding every triangle, drawn by the
// software device under its current world, view and projection transforms and render states.
#include "d3d9/call_hooks.h"
#include "d3d9/com_object.h"
#include "d3d9/software_device_impl.h"
#include "d3dx9/buffer.h"
#include "d3dx9/sphere_geometry.h"
#include "portable/d3dx9_objects.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace portable
{
namespace
{
// Above this many vertices a sphere is refused as out of memory rather than attempted.
constexpr uint64_t kMaxSphereVertices = uint64_t{1} << 22;

class SphereMesh final : public ComObject<ID3DXMesh>
{
public:
    // Takes a reference on the device, given back when the mesh dies.
    SphereMesh(SoftwareDevice* device, SphereGeometry geometry) : m_device(device), m_geometry(std::move(geometry))
    {
        m_device->AddRef();
    }

    // Subset 0 is the whole sphere; any other subset is empty and draws nothing.
    HRESULT DrawSubset(DWORD AttribId) override
    {
        HRESULT hr = D3D_OK;
        if (EnterCall("ID3DXMesh::DrawSubset", &hr, "%u", static_cast<unsigned>(AttribId)))
        {
            return hr;
        }
        if (AttribId != 0)
        {
            return D3D_OK;
        }
        return m_device->DrawIndexedTriangles(m_geometry.positions.data(), m_geometry.positions.size(),
                                              m_geometry.indices.data(), m_geometry.indices.size() / 3);
    }
    DWORD GetNumFaces() override { return static_cast<DWORD>(m_geometry.indices.size() / 3); }
    DWORD GetNumVertices() override { return static_cast<DWORD>(m_geometry.positions.size()); }
    HRESULT GetDevice(LPDIRECT3DDEVICE9* ppDevice) override
    {
        if (ppDevice == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        m_device->AddRef();
        *ppDevice = m_device;
        return D3D_OK;
    }

private:
    ~SphereMesh() override { m_device->Release(); }

    SoftwareDevice* m_device;
    SphereGeometry m_geometry;
};

ID3DXBuffer* AdjacencyBuffer(const std::vector<uint32_t>& indices)
{
    const std::vector<uint32_t> adjacency = BuildAdjacency(indices);
    std::vector<unsigned char> bytes(adjacency.size() * sizeof(uint32_t));
    if (!bytes.empty())
    {
        std::memcpy(bytes.data(), adjacency.data(), bytes.size());
    }
    return CreateBuffer(std::move(bytes));
}
} // namespace
} // namespace portable

HRESULT WINAPI D3DXCreateSphere(LPDIRECT3DDEVICE9 pDevice, FLOAT Radius, UINT Slices, UINT Stacks, LPD3DXMESH* ppMesh,
                                LPD3DXBUFFER* ppAdjacency)
{
    if (ppAdjacency != nullptr)
    {
        *ppAdjacency = nullptr;
    }
    if (ppMesh == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *ppMesh = nullptr;
    HRESULT hr = D3D_OK;
    if (portable::EnterCall("D3DXCreateSphere", &hr, "%g %u %u", static_cast<double>(Radius), Slices, Stacks))
    {
        return hr;
    }
    portable::SoftwareDevice* device = portable::AsSoftwareDevice(pDevice);
    if (device == nullptr || !std::isfinite(Radius) || Radius < 0.0f || Slices < 2 || Stacks < 2)
    {
        return D3DERR_INVALIDCALL;
    }
    if ((static_cast<uint64_t>(Stacks) - 1) * Slices + 2 > portable::kMaxSphereVertices)
    {
        return E_OUTOFMEMORY;
    }
    try
    {
        portable::SphereGeometry geometry = portable::BuildSphere(Radius, Slices, Stacks);
        LPD3DXBUFFER adjacency = nullptr;
        if (ppAdjacency != nullptr)
        {
            adjacency = portable::AdjacencyBuffer(geometry.indices);
            if (adjacency == nullptr)
            {
                return E_OUTOFMEMORY;
            }
        }
        LPD3DXMESH mesh = new (std::nothrow) portable::SphereMesh(device, std::move(geometry));
        if (mesh == nullptr)
        {
            if (adjacency != nullptr)
            {
                adjacency->Release();
            }
            return E_OUTOFMEMORY;
        }
        *ppMesh = mesh;
        if (ppAdjacency != nullptr)
        {
            *ppAdjacency = adjacency;
        }
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
