// The present parameters that the tests and benchmarks make their devices with are the ones the
// program's renderer fills, field by field: a change to the renderer's that is not made here too
// fails this test, instead of leaving the device tests on a device the program never makes.
#include "ProgramDevice.h"
#include "ProgramPresentParameters.h"

#include "cGraphicsRenderer.h"

#include "portable/fault_injection_control.h"

#include <gtest/gtest.h>

namespace
{
TEST(ProgramPresentParameters, AreTheRenderersFieldByField)
{
    portable::faults::Reset();
    const HWND window = harness::FakeWindow(7);
    cGraphicsRenderer renderer;
    renderer.Initialize(window);
    const D3DPRESENT_PARAMETERS& program = renderer.m_D3DPP;
    const D3DPRESENT_PARAMETERS ours = harness::ProgramPresentParameters(window);
    // Every field of the record, in its order.
    EXPECT_EQ(ours.BackBufferWidth, program.BackBufferWidth);
    EXPECT_EQ(ours.BackBufferHeight, program.BackBufferHeight);
    EXPECT_EQ(ours.BackBufferFormat, program.BackBufferFormat);
    EXPECT_EQ(ours.BackBufferCount, program.BackBufferCount);
    EXPECT_EQ(ours.MultiSampleType, program.MultiSampleType);
    EXPECT_EQ(ours.MultiSampleQuality, program.MultiSampleQuality);
    EXPECT_EQ(ours.SwapEffect, program.SwapEffect);
    EXPECT_EQ(ours.hDeviceWindow, program.hDeviceWindow);
    EXPECT_EQ(ours.Windowed, program.Windowed);
    EXPECT_EQ(ours.EnableAutoDepthStencil, program.EnableAutoDepthStencil);
    EXPECT_EQ(ours.AutoDepthStencilFormat, program.AutoDepthStencilFormat);
    EXPECT_EQ(ours.Flags, program.Flags);
    EXPECT_EQ(ours.FullScreen_RefreshRateInHz, program.FullScreen_RefreshRateInHz);
    EXPECT_EQ(ours.PresentationInterval, program.PresentationInterval);
}
} // namespace
