// Present parameters: the combinations the software device supports.
#include "d3d9/present_parameters.h"

namespace portable
{
namespace
{
bool IsBackBufferFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}

bool IsDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D16 || format == D3DFMT_D32;
}

bool IsInterval(UINT interval)
{
    return interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_ONE ||
           interval == D3DPRESENT_INTERVAL_IMMEDIATE;
}
} // namespace

HRESULT CompletePresentParameters(HWND focusWindow, D3DPRESENT_PARAMETERS& parameters)
{
    // All filling in happens on this copy, so a refusal at any later check leaves the caller's
    // structure untouched.
    D3DPRESENT_PARAMETERS completed = parameters;
    if (completed.hDeviceWindow == nullptr && focusWindow == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    // Only a windowed request gets defaults; a full-screen one with a zero size or unknown format
    // is refused by the checks below.
    if (completed.Windowed)
    {
        if (completed.BackBufferWidth == 0)
        {
            completed.BackBufferWidth = kDefaultBackBufferWidth;
        }
        if (completed.BackBufferHeight == 0)
        {
            completed.BackBufferHeight = kDefaultBackBufferHeight;
        }
        if (completed.BackBufferFormat == D3DFMT_UNKNOWN)
        {
            completed.BackBufferFormat = D3DFMT_X8R8G8B8;
        }
        if (completed.FullScreen_RefreshRateInHz != 0)
        {
            return D3DERR_INVALIDCALL;
        }
    }
    // Checked after the defaults: a windowed 0 by 600 has become 1024 by 600 and passes. A side of
    // 16384 is accepted, 16385 is not.
    if (completed.BackBufferWidth == 0 || completed.BackBufferHeight == 0 ||
        completed.BackBufferWidth > kMaxBackBufferSide || completed.BackBufferHeight > kMaxBackBufferSide)
    {
        return D3DERR_INVALIDCALL;
    }
    if (!IsBackBufferFormat(completed.BackBufferFormat))
    {
        return D3DERR_INVALIDCALL;
    }
    // Zero is taken as a request for one buffer, so the counts accepted are 0 to 3 and the count
    // written back is 1 to 3.
    if (completed.BackBufferCount == 0)
    {
        completed.BackBufferCount = 1;
    }
    if (completed.BackBufferCount > 3)
    {
        return D3DERR_INVALIDCALL;
    }
    if (completed.MultiSampleType != D3DMULTISAMPLE_NONE || completed.MultiSampleQuality != 0)
    {
        return D3DERR_INVALIDCALL;
    }
    // A zero-filled structure fails here, because no swap effect has the value 0.
    if (completed.SwapEffect != D3DSWAPEFFECT_DISCARD && completed.SwapEffect != D3DSWAPEFFECT_FLIP &&
        completed.SwapEffect != D3DSWAPEFFECT_COPY)
    {
        return D3DERR_INVALIDCALL;
    }
    // The depth format matters only when an automatic depth-stencil is requested; otherwise its
    // value is ignored and kept.
    if (completed.EnableAutoDepthStencil && !IsDepthFormat(completed.AutoDepthStencilFormat))
    {
        return D3DERR_INVALIDCALL;
    }
    if (!IsInterval(completed.PresentationInterval))
    {
        return D3DERR_INVALIDCALL;
    }
    parameters = completed;
    return D3D_OK;
}
} // namespace portable
