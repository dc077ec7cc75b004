// D3DXCreateLine and the line object's arguments; what it draws is covered with the device's
// rasterisation.
#include "CountingDevice.h"
#include "SoftwareDeviceFixture.h"

using LineTest = test_support::SoftwareDeviceTest;

TEST_F(LineTest, CreationRefusesWhatIsNoSoftwareDevice)
{
    // A device that is not the software device: the D3DX objects must refuse it.
    test_support::CountingDevice foreign;
    IDirect3DDevice9* devices[] = {nullptr, &foreign};
    for (IDirect3DDevice9* device : devices)
    {
        ID3DXLine* line = reinterpret_cast<ID3DXLine*>(this);
        EXPECT_EQ(D3DXCreateLine(device, &line), D3DERR_INVALIDCALL);
        EXPECT_EQ(line, nullptr);
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(this);
        EXPECT_EQ(D3DXCreateSphere(device, 1.0f, 6, 6, &mesh, nullptr), D3DERR_INVALIDCALL);
        EXPECT_EQ(mesh, nullptr);
    }
    EXPECT_EQ(D3DXCreateLine(m_device, nullptr), D3DERR_INVALIDCALL);
    portable::Surface32 surface{};
    EXPECT_FALSE(portable::GetBackBuffer(&foreign, &surface));
    EXPECT_FALSE(portable::GetBackBuffer(nullptr, &surface));
}

TEST_F(LineTest, DrawTransformChecksItsArguments)
{
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateLine(m_device, &line), D3D_OK);
    ClearAll();
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR3 points[] = {{-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.5f}};
    EXPECT_EQ(line->DrawTransform(nullptr, 2, &identity, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(line->DrawTransform(points, 2, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    EXPECT_EQ(line->DrawTransform(points, 0, &identity, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(line->DrawTransform(points, 1, &identity, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(CountNot(kBackground, 0, 0, 1024, 768), 0);
    // Three points are a strip of two segments.
    EXPECT_EQ(line->DrawTransform(points, 3, &identity, 0xFF00FF00), D3D_OK);
    EXPECT_EQ(Pixel(256, 384), 0xFF00FF00u);
    EXPECT_EQ(Pixel(768, 288), 0xFF00FF00u);
    EXPECT_EQ(Pixel(768, 192), 0xFF00FF00u);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(line->Release(), 0u);
}

TEST_F(LineTest, GetDeviceAddsAReference)
{
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateLine(m_device, &line), D3D_OK);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(line->GetDevice(&device), D3D_OK);
    EXPECT_EQ(device, m_device);
    EXPECT_EQ(device->Release(), 2u);
    EXPECT_EQ(line->GetDevice(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(line->Release(), 0u);
}
