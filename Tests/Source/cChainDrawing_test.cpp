// The chain's drawing resources (device and sphere mesh) and its Draw, on the engine's renderer.
#include "cChain.h"

#include "RenderingFixture.h"

#include "portable/fault_injection_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
namespace faults = portable::faults;

// The device's reference count, read without changing it.
ULONG References(IUnknown* _object)
{
    _object->AddRef();
    return _object->Release();
}

class ChainDrawing : public test_support::EngineTest
{
protected:
    // "call args" of the sphere and line calls made by one Draw.
    std::vector<std::string> DrawCalls()
    {
        m_engine->m_renderer->SetProjection();
        m_engine->m_renderer->BeginFrame();
        faults::ClearJournal();
        faults::StartJournal();
        m_chain->Draw();
        faults::StopJournal();
        m_engine->m_renderer->m_D3DDevice->EndScene();
        std::vector<std::string> calls;
        for (const faults::JournalEntry& entry : faults::Journal())
        {
            if (entry.call == "IDirect3DDevice9::SetTransform" || entry.call == "ID3DXMesh::DrawSubset" ||
                entry.call == "ID3DXLine::DrawTransform")
            {
                calls.push_back(entry.call + " " + entry.args);
            }
        }
        return calls;
    }
};

const std::vector<std::string> kDrawOrder = {
    "IDirect3DDevice9::SetTransform 256",
    "ID3DXMesh::DrawSubset 0", // start
    "IDirect3DDevice9::SetTransform 256",
    "ID3DXMesh::DrawSubset 0", // joint
    "IDirect3DDevice9::SetTransform 256",
    "ID3DXMesh::DrawSubset 0",                           // end
    "ID3DXLine::DrawTransform count=2 color=0xffffffff", // link 1
    "ID3DXLine::DrawTransform count=2 color=0xffffffff", // link 2
    "IDirect3DDevice9::SetTransform 256",
    "ID3DXMesh::DrawSubset 0", // target
};

TEST_F(ChainDrawing, BorrowsTheRenderersDeviceAndMakesItsSphereOnIt)
{
    StartEngine();
    IDirect3DDevice9* device = m_engine->m_renderer->m_D3DDevice;
    ASSERT_NE(device, nullptr);
    const ULONG before = References(device);
    faults::StartJournal();
    CreateChain();
    faults::StopJournal();
    EXPECT_EQ(m_chain->m_device, device);
    ASSERT_NE(m_chain->m_sphereMesh, nullptr);
    // Radius 0.05, 6 slices, 6 stacks; the only new hold on the device is the mesh's own.
    EXPECT_EQ(faults::JournalCalls({"D3DXCreateSphere"}).size(), 1u);
    EXPECT_EQ(faults::Journal().back().args, "0.05 6 6");
    EXPECT_EQ(References(device), before + 1);
    LPDIRECT3DDEVICE9 meshDevice = nullptr;
    ASSERT_EQ(m_chain->m_sphereMesh->GetDevice(&meshDevice), D3D_OK);
    EXPECT_EQ(meshDevice, device);
    meshDevice->Release();
}

TEST_F(ChainDrawing, DrawsThreeSpheresTheTwoLinksAndTheTargetSphereInThatOrder)
{
    StartLikeTheApplication();
    EXPECT_EQ(DrawCalls(), kDrawOrder);
    // The same whatever the chain holds: after an unreachable solve too.
    m_chain->m_target = D3DXVECTOR3(9.0f, 0.0f, 0.0f);
    m_chain->m_joint = D3DXVECTOR3(NAN, NAN, NAN);
    EXPECT_EQ(DrawCalls(), kDrawOrder);
}

// The world transform moves the one mesh onto each point; the last one drawn is the target.
TEST_F(ChainDrawing, TheWorldTransformIsATranslationToThePoint)
{
    StartLikeTheApplication();
    m_chain->m_target = D3DXVECTOR3(0.25f, -0.5f, 0.75f);
    DrawCalls();
    D3DMATRIX world{};
    ASSERT_EQ(m_engine->m_renderer->m_D3DDevice->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    D3DXMATRIX expected;
    D3DXMatrixTranslation(&expected, 0.25f, -0.5f, 0.75f);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ((&world._11)[i], (&expected._11)[i]) << i;
    }
}

// A sphere that could not be made leaves the chain without a mesh: only its lines are drawn.
TEST_F(ChainDrawing, WithoutMeshOnlyTheLinksAreDrawn)
{
    StartEngine();
    faults::FailCall("D3DXCreateSphere", E_OUTOFMEMORY);
    const ULONG before = References(m_engine->m_renderer->m_D3DDevice);
    CreateChain();
    EXPECT_EQ(m_chain->m_sphereMesh, nullptr);
    EXPECT_EQ(References(m_engine->m_renderer->m_D3DDevice), before);
    EXPECT_EQ(DrawCalls(), (std::vector<std::string>{"ID3DXLine::DrawTransform count=2 color=0xffffffff",
                                                     "ID3DXLine::DrawTransform count=2 color=0xffffffff"}));
}

// A chain made before the engine has a renderer (as the solver's own tests make them) has no
// device and no mesh, and drawing it does nothing.
TEST_F(ChainDrawing, WithoutEngineThereIsNothingToDrawWith)
{
    cChain chain(1.0f, 1.0f);
    EXPECT_EQ(chain.m_device, nullptr);
    EXPECT_EQ(chain.m_sphereMesh, nullptr);
    chain.Draw();
}

TEST_F(ChainDrawing, DestructionReleasesTheMeshOnceAndNotTheDevice)
{
    StartLikeTheApplication();
    ID3DXMesh* mesh = m_chain->m_sphereMesh;
    IDirect3DDevice9* device = m_engine->m_renderer->m_D3DDevice;
    ASSERT_NE(mesh, nullptr);
    mesh->AddRef();
    const ULONG deviceBefore = References(device);
    delete m_chain;
    m_chain = nullptr;
    m_engine->m_chain = nullptr;
    EXPECT_EQ(References(device), deviceBefore); // the mesh still holds the device
    EXPECT_EQ(mesh->Release(), 0u);
    EXPECT_EQ(References(device), deviceBefore - 1);
}

// A replaced chain: the old mesh is released, the next frame draws the new chain.
TEST_F(ChainDrawing, AReplacedChainIsDrawnByTheNextFrame)
{
    StartLikeTheApplication();
    ID3DXMesh* oldMesh = m_chain->m_sphereMesh;
    oldMesh->AddRef();
    CreateChain(2.0f, 0.5f);
    EXPECT_EQ(oldMesh->Release(), 0u);
    EXPECT_EQ(m_chain->m_joint, D3DXVECTOR3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(DrawCalls(), kDrawOrder);
}
} // namespace
