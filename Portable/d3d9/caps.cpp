// What the software device can honestly claim: vertices are transformed on the processor (no
// hardware transform and lighting), no vertex or pixel shaders run, there is one render target,
// every depth comparison and every cull mode is supported, and no texture or light is.
#include "d3d9/software_device_impl.h"

namespace portable
{
D3DCAPS9 SoftwareDeviceCaps()
{
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = 0;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    caps.RasterCaps = D3DPRASTERCAPS_ZTEST;
    caps.ZCmpCaps = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL | D3DPCMPCAPS_LESSEQUAL |
                    D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL | D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_ALWAYS;
    caps.MaxTextureWidth = 0;
    caps.MaxTextureHeight = 0;
    caps.MaxActiveLights = 0;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 1;
    caps.VertexShaderVersion = D3DVS_VERSION(0, 0);
    caps.MaxVertexShaderConst = 0;
    caps.PixelShaderVersion = D3DPS_VERSION(0, 0);
    caps.NumSimultaneousRTs = 1;
    return caps;
}
} // namespace portable
