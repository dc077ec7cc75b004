#include "SoftwareDeviceFixture.h"

#include "portable/fault_injection_control.h"

namespace test_support
{
HWND FakeWindow(uintptr_t id)
{
    return reinterpret_cast<HWND>(id);
}

D3DPRESENT_PARAMETERS ProgramPresentParameters(HWND window)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 1024;
    parameters.BackBufferHeight = 768;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.MultiSampleQuality = 0;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.Flags = 0;
    parameters.FullScreen_RefreshRateInHz = 0;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

void SoftwareDeviceTest::SetUp()
{
    portable::faults::Reset();
    m_direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_direct3d, nullptr);
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(FakeWindow());
    ASSERT_EQ(m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, FakeWindow(),
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &m_device),
              D3D_OK);
    ASSERT_TRUE(portable::GetBackBuffer(m_device, &m_backBuffer));
}

void SoftwareDeviceTest::TearDown()
{
    if (m_direct3d != nullptr)
    {
        m_direct3d->Release();
    }
    if (m_device != nullptr)
    {
        m_device->Release();
    }
    portable::faults::Reset();
}

uint32_t SoftwareDeviceTest::Pixel(int x, int y) const
{
    return m_backBuffer.pixels[static_cast<size_t>(y) * static_cast<size_t>(m_backBuffer.pitch) + x];
}

int SoftwareDeviceTest::CountPixels(uint32_t color) const
{
    return m_backBuffer.width * m_backBuffer.height - CountNot(color, 0, 0, m_backBuffer.width, m_backBuffer.height);
}

int SoftwareDeviceTest::CountNot(uint32_t background, int x0, int y0, int x1, int y1) const
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            count += Pixel(x, y) != background ? 1 : 0;
        }
    }
    return count;
}

void SoftwareDeviceTest::ClearAll(uint32_t color)
{
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, 1.0f, 0),
              D3D_OK);
}
} // namespace test_support
