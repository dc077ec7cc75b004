// The software-device fixture (SoftwareDeviceFixture.h).
#include "SoftwareDeviceFixture.h"

#include "portable/fault_injection_control.h"

namespace test_support
{
void SoftwareDeviceTest::SetUp()
{
    portable::faults::Reset();
    ASSERT_EQ(harness::MakeProgramDevice(&m_direct3d, &m_device), D3D_OK);
    portable::Surface32 backBuffer{};
    ASSERT_TRUE(portable::GetBackBuffer(m_device, &backBuffer));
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

portable::Surface32 SoftwareDeviceTest::BackBuffer() const
{
    portable::Surface32 backBuffer{};
    EXPECT_TRUE(portable::GetBackBuffer(m_device, &backBuffer));
    return backBuffer;
}

portable::FrameView SoftwareDeviceTest::Frame() const
{
    const portable::Surface32 backBuffer = BackBuffer();
    return portable::FrameView{backBuffer.pixels, backBuffer.width, backBuffer.height, backBuffer.pitch};
}

namespace
{
bool Holds(const portable::FrameView& frame, int x0, int y0, int x1, int y1)
{
    return frame.pixels != nullptr && x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1 && x1 <= frame.width &&
           y1 <= frame.height;
}
} // namespace

uint32_t SoftwareDeviceTest::Pixel(int x, int y) const
{
    const portable::FrameView frame = Frame();
    if (!Holds(frame, x, y, x + 1, y + 1))
    {
        ADD_FAILURE() << "no pixel (" << x << ", " << y << ") to read";
        return 0;
    }
    return frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.pitch) + x];
}

int SoftwareDeviceTest::CountPixels(uint32_t color) const
{
    const portable::FrameView frame = Frame();
    return frame.width * frame.height - CountNot(color, 0, 0, frame.width, frame.height);
}

int SoftwareDeviceTest::CountNot(uint32_t background, int x0, int y0, int x1, int y1) const
{
    const portable::FrameView frame = Frame();
    if (!Holds(frame, x0, y0, x1, y1))
    {
        ADD_FAILURE() << "no columns [" << x0 << ", " << x1 << ") and rows [" << y0 << ", " << y1 << ") to read";
        return 0;
    }
    int count = 0;
    for (int y = y0; y < y1; ++y)
    {
        const uint32_t* row = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
        for (int x = x0; x < x1; ++x)
        {
            count += row[x] != background ? 1 : 0;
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
