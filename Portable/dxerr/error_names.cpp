// DXGetErrorStringA: the symbolic names of the HRESULTs this platform produces.
#include "portable/dxerr_api.h"

#ifdef _WIN32
#include <d3d9.h>
#else
#include "portable/d3d9_api.h"
#endif

namespace
{
struct NamedResult
{
    HRESULT hr;
    const char* name;
};

#define QUORVANE_NAMED(code)                                                                                           \
    {                                                                                                                  \
        code, #code                                                                                                    \
    }
const NamedResult kNames[] = {
    QUORVANE_NAMED(S_OK),
    QUORVANE_NAMED(S_FALSE),
    QUORVANE_NAMED(E_NOTIMPL),
    QUORVANE_NAMED(E_NOINTERFACE),
    QUORVANE_NAMED(E_POINTER),
    QUORVANE_NAMED(E_FAIL),
    QUORVANE_NAMED(E_OUTOFMEMORY),
    QUORVANE_NAMED(E_INVALIDARG),
    QUORVANE_NAMED(D3DERR_WRONGTEXTUREFORMAT),
    QUORVANE_NAMED(D3DERR_UNSUPPORTEDCOLOROPERATION),
    QUORVANE_NAMED(D3DERR_UNSUPPORTEDCOLORARG),
    QUORVANE_NAMED(D3DERR_UNSUPPORTEDALPHAOPERATION),
    QUORVANE_NAMED(D3DERR_UNSUPPORTEDALPHAARG),
    QUORVANE_NAMED(D3DERR_TOOMANYOPERATIONS),
    QUORVANE_NAMED(D3DERR_CONFLICTINGTEXTUREFILTER),
    QUORVANE_NAMED(D3DERR_UNSUPPORTEDFACTORVALUE),
    QUORVANE_NAMED(D3DERR_CONFLICTINGRENDERSTATE),
    QUORVANE_NAMED(D3DERR_UNSUPPORTEDTEXTUREFILTER),
    QUORVANE_NAMED(D3DERR_CONFLICTINGTEXTUREPALETTE),
    QUORVANE_NAMED(D3DERR_DRIVERINTERNALERROR),
    QUORVANE_NAMED(D3DERR_NOTFOUND),
    QUORVANE_NAMED(D3DERR_MOREDATA),
    QUORVANE_NAMED(D3DERR_DEVICELOST),
    QUORVANE_NAMED(D3DERR_DEVICENOTRESET),
    QUORVANE_NAMED(D3DERR_NOTAVAILABLE),
    QUORVANE_NAMED(D3DERR_OUTOFVIDEOMEMORY),
    QUORVANE_NAMED(D3DERR_INVALIDDEVICE),
    QUORVANE_NAMED(D3DERR_INVALIDCALL),
    QUORVANE_NAMED(D3DERR_DRIVERINVALIDCALL),
    QUORVANE_NAMED(D3DERR_WASSTILLDRAWING),
};
#undef QUORVANE_NAMED
} // namespace

const char* WINAPI DXGetErrorStringA(HRESULT hr)
{
    for (const NamedResult& named : kNames)
    {
        if (named.hr == hr)
        {
            return named.name;
        }
    }
    return "Unknown";
}
