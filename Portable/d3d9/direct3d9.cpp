// Direct3DCreate9 and the Direct3D object: the default adapter, its display mode, device type
// checks, capabilities and device creation.
#include "d3d9/call_hooks.h"
#include "d3d9/present_parameters.h"
#include "d3d9/software_device_impl.h"

#include <new>

namespace portable
{
namespace
{
// What the desktop is said to show: a common 32-bit mode larger than the program's window.
constexpr UINT kDisplayWidth = 1920;
constexpr UINT kDisplayHeight = 1080;
constexpr UINT kDisplayRefreshRate = 60;

// Separates two failures in the callers: a type outside these four answers D3DERR_INVALIDCALL,
// while a known type other than HAL answers D3DERR_NOTAVAILABLE.
bool IsKnownDeviceType(D3DDEVTYPE type)
{
    return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF || type == D3DDEVTYPE_SW || type == D3DDEVTYPE_NULLREF;
}

// The capabilities as a caller sees them: the device's own, or what a test put in their place.
D3DCAPS9 EffectiveCaps()
{
    // Built anew on each call, so an override shows in GetDeviceCaps and in the flag check of
    // CreateDevice alike, and the two cannot disagree about hardware transform and lighting.
    D3DCAPS9 caps = SoftwareDeviceCaps();
    faults::OverrideDeviceCaps(&caps);
    return caps;
}

constexpr DWORD kVertexProcessingFlags =
    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;

// Exactly one vertex processing mode; hardware and mixed processing, and a pure device, only on
// an adapter that reports hardware transform and lighting.
bool BehaviorFlagsSupported(DWORD flags)
{
    // Comparing the masked bits with each single flag refuses both none and several: software
    // (0x20) with hardware (0x40) gives 0x60, which equals none of the three.
    const DWORD processing = flags & kVertexProcessingFlags;
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    {
        return false;
    }
    const bool needsHardware = processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING || (flags & D3DCREATE_PUREDEVICE);
    if (needsHardware && (EffectiveCaps().DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) == 0)
    {
        return false;
    }
    // A pure device needs hardware processing itself, so pure with mixed is refused here even when
    // the adapter reports transform and lighting.
    return (flags & D3DCREATE_PUREDEVICE) == 0 || processing == D3DCREATE_HARDWARE_VERTEXPROCESSING;
}
} // namespace

HRESULT SoftwareDirect3D9::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    HRESULT hr = D3D_OK;
    // When EnterCall returns true, hr already holds the answer to give; it goes back before the
    // arguments are looked at, and pMode is left unwritten.
    if (EnterCall("IDirect3D9::GetAdapterDisplayMode", &hr, "%u", Adapter))
    {
        return hr;
    }
    if (Adapter != D3DADAPTER_DEFAULT || pMode == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    pMode->Width = kDisplayWidth;
    pMode->Height = kDisplayHeight;
    pMode->RefreshRate = kDisplayRefreshRate;
    pMode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT SoftwareDirect3D9::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                           D3DFORMAT BackBufferFormat, BOOL bWindowed)
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3D9::CheckDeviceType", &hr, "%u %d %d %d %d", Adapter, static_cast<int>(DevType),
                  static_cast<int>(AdapterFormat), static_cast<int>(BackBufferFormat), bWindowed))
    {
        return hr;
    }
    if (Adapter != D3DADAPTER_DEFAULT || !IsKnownDeviceType(DevType))
    {
        return D3DERR_INVALIDCALL;
    }
    if (DevType != D3DDEVTYPE_HAL)
    {
        return D3DERR_NOTAVAILABLE;
    }
    // The desktop is X8R8G8B8; a windowed back buffer may also be the display format's
    // "unknown". Full-screen the same single mode is offered.
    const bool backBufferOk = BackBufferFormat == D3DFMT_X8R8G8B8 || BackBufferFormat == D3DFMT_A8R8G8B8 ||
                              (bWindowed && BackBufferFormat == D3DFMT_UNKNOWN);
    // The adapter format must be X8R8G8B8 in both modes; alpha is accepted in the back buffer
    // alone. An unknown back buffer format passes windowed but is not available full-screen.
    if (AdapterFormat != D3DFMT_X8R8G8B8 || !backBufferOk)
    {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT SoftwareDirect3D9::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3D9::GetDeviceCaps", &hr, "%u %d", Adapter, static_cast<int>(DeviceType)))
    {
        return hr;
    }
    // Tested before the HAL check, so a null pCaps with D3DDEVTYPE_REF answers D3DERR_INVALIDCALL,
    // not D3DERR_NOTAVAILABLE.
    if (Adapter != D3DADAPTER_DEFAULT || pCaps == nullptr || !IsKnownDeviceType(DeviceType))
    {
        return D3DERR_INVALIDCALL;
    }
    if (DeviceType != D3DDEVTYPE_HAL)
    {
        return D3DERR_NOTAVAILABLE;
    }
    *pCaps = EffectiveCaps();
    return D3D_OK;
}

HRESULT SoftwareDirect3D9::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                        D3DPRESENT_PARAMETERS* pPresentationParameters,
                                        IDirect3DDevice9** ppReturnedDeviceInterface)
{
    // This check precedes EnterCall, unlike the argument checks of the other methods, because the
    // out-pointer is cleared next; every later failure, a scripted one included, then leaves the
    // caller with null.
    if (ppReturnedDeviceInterface == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *ppReturnedDeviceInterface = nullptr;
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3D9::CreateDevice", &hr, "%u %d 0x%x", Adapter, static_cast<int>(DeviceType),
                  static_cast<unsigned>(BehaviorFlags)))
    {
        return hr;
    }
    if (Adapter != D3DADAPTER_DEFAULT || !IsKnownDeviceType(DeviceType) || pPresentationParameters == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    if (DeviceType != D3DDEVTYPE_HAL)
    {
        return D3DERR_NOTAVAILABLE;
    }
    if (!BehaviorFlagsSupported(BehaviorFlags))
    {
        return D3DERR_INVALIDCALL;
    }
    // Completes the caller's own structure, not a copy as StartAfresh does, so the values filled
    // in stay there even if building the device then fails.
    hr = CompletePresentParameters(hFocusWindow, *pPresentationParameters);
    if (FAILED(hr))
    {
        return hr;
    }
    // The out-pointer is assigned only once the constructor has finished, so running out of memory
    // leaves it null.
    try
    {
        *ppReturnedDeviceInterface = new SoftwareDevice(this, hFocusWindow, *pPresentationParameters);
    }
    catch (const std::bad_alloc&)
    {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}
} // namespace portable

IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion)
{
    HRESULT hr = D3D_OK;
    // There is no HRESULT to return here, so a scripted failure shows only as a null pointer and
    // the code in hr is dropped.
    if (portable::EnterCall("Direct3DCreate9", &hr, "%u", SDKVersion))
    {
        return nullptr;
    }
    if (SDKVersion != D3D_SDK_VERSION)
    {
        return nullptr;
    }
    // The nothrow form turns a failed allocation into null, the same answer as a wrong SDK
    // version. Otherwise the caller owns the object's first reference and gives it back with
    // Release.
    return new (std::nothrow) portable::SoftwareDirect3D9();
}
