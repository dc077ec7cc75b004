// The present parameters the program's renderer fills, for tests and benchmarks that make a
// device as the program does: windowed 1024 by 768 X8R8G8B8, one back buffer, discard, automatic
// D24S8 depth-stencil, immediate presentation. Kept equal to the renderer's, field by field, by
// Tests/Harness/ProgramPresentParameters_test.cpp.
#pragma once

#include "ProgramStart.h"
#include "portable/platform.h"

namespace harness
{
inline D3DPRESENT_PARAMETERS ProgramPresentParameters(HWND window)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = program_start::kBackBufferWidth;
    parameters.BackBufferHeight = program_start::kBackBufferHeight;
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
} // namespace harness
