// Checking and completing the present parameters handed to CreateDevice.
#pragma once

#include "portable/d3d9_api.h"

namespace portable
{
// The largest back buffer side the software device allocates.
constexpr UINT kMaxBackBufferSide = 16384;
// The back buffer size used when a windowed device asks for the window's size (width or height
// 0): this platform does not look into the window, so it takes the program's window size.
constexpr UINT kDefaultBackBufferWidth = 1024;
constexpr UINT kDefaultBackBufferHeight = 768;

// D3D_OK when the device can be made with these parameters, after filling in what the caller
// left to the runtime (a zero size, an unknown windowed format, a zero buffer count), as the
// real runtime writes them back. D3DERR_INVALIDCALL otherwise, leaving `parameters` as it was.
HRESULT CompletePresentParameters(HWND focusWindow, D3DPRESENT_PARAMETERS& parameters);
} // namespace portable
