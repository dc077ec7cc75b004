// D3DXCreateSphere and the sphere mesh: its shape, winding, adjacency, drawing and arguments.
#include "SoftwareDeviceFixture.h"

#include <cmath>
#include <limits>
#include <set>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;

using test_support::ProgramProjection;
} // namespace

class SphereTest : public test_support::SoftwareDeviceTest
{
protected:
    void SetUp() override
    {
        SoftwareDeviceTest::SetUp();
        const D3DXMATRIX projection = ProgramProjection();
        ASSERT_EQ(m_device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
        ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ClearAll();
    }
    void TearDown() override
    {
        if (m_mesh != nullptr)
        {
            m_mesh->Release();
        }
        SoftwareDeviceTest::TearDown();
    }
    void PlaceAt(float x, float y, float z)
    {
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, x, y, z);
        ASSERT_EQ(m_device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    }
    void DrawInScene()
    {
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        EXPECT_EQ(m_mesh->DrawSubset(0), D3D_OK);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
    }
    int Drawn() const { return CountNot(kBackground, 0, 0, 1024, 768); }

    ID3DXMesh* m_mesh = nullptr;
};

TEST_F(SphereTest, HasTheVerticesAndFacesOfItsStacksAndSlices)
{
    struct Case
    {
        UINT slices;
        UINT stacks;
        DWORD vertices;
        DWORD faces;
    };
    const Case cases[] = {{6, 6, 32, 60}, {2, 2, 4, 4}, {3, 2, 5, 6}, {16, 8, 114, 224}};
    for (const Case& c : cases)
    {
        ID3DXMesh* mesh = nullptr;
        ASSERT_EQ(D3DXCreateSphere(m_device, 0.05f, c.slices, c.stacks, &mesh, nullptr), D3D_OK);
        EXPECT_EQ(mesh->GetNumVertices(), c.vertices) << c.slices << "x" << c.stacks;
        EXPECT_EQ(mesh->GetNumFaces(), c.faces) << c.slices << "x" << c.stacks;
        mesh->Release();
    }
}

TEST_F(SphereTest, RefusesBadArgumentsAndLeavesNoMesh)
{
    struct Case
    {
        const char* what;
        IDirect3DDevice9* device;
        float radius;
        UINT slices;
        UINT stacks;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"no device", nullptr, 1.0f, 6, 6},           {"one slice", m_device, 1.0f, 1, 6},
        {"one stack", m_device, 1.0f, 6, 1},          {"negative radius", m_device, -1.0f, 6, 6},
        {"radius not a number", m_device, nan, 6, 6},
    };
    for (const Case& c : cases)
    {
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(this);
        ID3DXBuffer* adjacency = reinterpret_cast<ID3DXBuffer*>(this);
        EXPECT_EQ(D3DXCreateSphere(c.device, c.radius, c.slices, c.stacks, &mesh, &adjacency), D3DERR_INVALIDCALL)
            << c.what;
        EXPECT_EQ(mesh, nullptr) << c.what;
        EXPECT_EQ(adjacency, nullptr) << c.what;
    }
    EXPECT_EQ(D3DXCreateSphere(m_device, 1.0f, 6, 6, nullptr, nullptr), D3DERR_INVALIDCALL);
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateSphere(m_device, 1.0f, 100000, 100000, &mesh, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(mesh, nullptr);
}

TEST_F(SphereTest, AdjacencyShowsAClosedSurface)
{
    ID3DXBuffer* adjacency = nullptr;
    ASSERT_EQ(D3DXCreateSphere(m_device, 0.05f, 6, 6, &m_mesh, &adjacency), D3D_OK);
    ASSERT_NE(adjacency, nullptr);
    ASSERT_EQ(adjacency->GetBufferSize(), 60u * 3u * sizeof(DWORD));
    const DWORD* neighbours = static_cast<const DWORD*>(adjacency->GetBufferPointer());
    for (DWORD face = 0; face < 60; ++face)
    {
        std::set<DWORD> distinct;
        for (int edge = 0; edge < 3; ++edge)
        {
            const DWORD other = neighbours[face * 3 + edge];
            ASSERT_LT(other, 60u) << "face " << face << " edge " << edge;
            EXPECT_NE(other, face);
            distinct.insert(other);
            // The neighbour names this face back.
            const DWORD* back = neighbours + other * 3;
            EXPECT_TRUE(back[0] == face || back[1] == face || back[2] == face) << face << " " << other;
        }
        EXPECT_EQ(distinct.size(), 3u);
    }
    EXPECT_EQ(adjacency->Release(), 0u);
}

TEST_F(SphereTest, OutsideFacesAreFrontFacesUnderCounterClockwiseCulling)
{
    ASSERT_EQ(D3DXCreateSphere(m_device, 1.0f, 12, 8, &m_mesh, nullptr), D3D_OK);
    // From the centre every face is seen from inside: all are back faces under CCW culling.
    PlaceAt(0.0f, 0.0f, 0.0f);
    DrawInScene();
    EXPECT_EQ(Drawn(), 0);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
    DrawInScene();
    EXPECT_GT(Drawn(), 1024 * 768 / 2);
    // From outside, the near half shows a filled disc under CCW culling.
    ClearAll();
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW), D3D_OK);
    PlaceAt(0.0f, 0.0f, 5.0f);
    DrawInScene();
    EXPECT_EQ(Pixel(512, 384), kWhite);
    EXPECT_EQ(Pixel(10, 10), kBackground);
}

TEST_F(SphereTest, UnlitWireframeSphereIsWhiteWhereTheWorldTransformPutsIt)
{
    ASSERT_EQ(D3DXCreateSphere(m_device, 0.05f, 6, 6, &m_mesh, nullptr), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), D3D_OK);
    PlaceAt(0.5f, 0.0f, 2.0f);
    DrawInScene();
    const int drawn = Drawn();
    EXPECT_GT(drawn, 20);
    EXPECT_EQ(CountPixels(kWhite), drawn); // nothing but white
    // Centre of the sphere: x = 0.5 * 1.81066 / 2 = 0.45266, column 743.
    EXPECT_GT(CountNot(kBackground, 700, 340, 790, 430), 20);
    EXPECT_EQ(CountNot(kBackground, 0, 0, 690, 768), 0);
    // With lighting on (no lights, default black material) it draws black.
    ClearAll();
    ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, TRUE), D3D_OK);
    DrawInScene();
    EXPECT_EQ(CountPixels(0xFF000000u), drawn);
}

TEST_F(SphereTest, OnlySubsetZeroDrawsAndOnlyInsideAScene)
{
    ASSERT_EQ(D3DXCreateSphere(m_device, 1.0f, 6, 6, &m_mesh, nullptr), D3D_OK);
    PlaceAt(0.0f, 0.0f, 5.0f);
    EXPECT_EQ(m_mesh->DrawSubset(0), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_mesh->DrawSubset(1), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(SphereTest, ASphereWithANotANumberPositionDrawsNothing)
{
    ASSERT_EQ(D3DXCreateSphere(m_device, 0.05f, 6, 6, &m_mesh, nullptr), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), D3D_OK);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PlaceAt(nan, nan, nan);
    DrawInScene();
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(SphereTest, GetDeviceAddsAReference)
{
    ASSERT_EQ(D3DXCreateSphere(m_device, 1.0f, 6, 6, &m_mesh, nullptr), D3D_OK);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_mesh->GetDevice(&device), D3D_OK);
    EXPECT_EQ(device, m_device);
    EXPECT_EQ(device->Release(), 2u); // the fixture's and the mesh's
    EXPECT_EQ(m_mesh->GetDevice(nullptr), D3DERR_INVALIDCALL);
}
