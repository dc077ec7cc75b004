// The fixture of the tests that draw on the software device directly: a fresh device made as the
// program makes it (harness::MakeProgramDevice) for every test, the program's projection, and
// readers of the pixels drawn.
#pragma once

#include "ProgramDevice.h"
#include "ProgramPresentParameters.h"
#include "portable/platform.h"
#include "portable/presenter.h"
#include "portable/software_device.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace test_support
{
using harness::FakeWindow;
using harness::ProgramProjection;

// A fresh Direct3D object and software-vertex-processing device made as the program makes
// them, released in the program's order (object, then device) after each test. Fault injection
// is reset before and after.
class SoftwareDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The device's current back buffer, asked for afresh.
    portable::Surface32 BackBuffer() const;
    // The pixels that Pixel and the counts below read: the device's current back buffer, asked
    // for afresh (Present with the discard swap effect turns to another buffer). A fixture that
    // checks presented frames reads its presenter's instead.
    virtual portable::FrameView Frame() const;
    // The pixel at (x, y).
    uint32_t Pixel(int x, int y) const;
    // How many pixels hold exactly `color`.
    int CountPixels(uint32_t color) const;
    // How many pixels differ from `background` in the columns [x0, x1) and rows [y0, y1).
    int CountNot(uint32_t background, int x0, int y0, int x1, int y1) const;
    // Clears to `color`, depth 1, stencil 0.
    void ClearAll(uint32_t color = kBackground);

    static constexpr uint32_t kBackground = 0xFF000032u;

    IDirect3D9* m_direct3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};
} // namespace test_support
