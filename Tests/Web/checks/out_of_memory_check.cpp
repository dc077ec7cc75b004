// Running out of memory in WebAssembly as on Linux: C++ exceptions are on in the web build
// (-fexceptions), so a std::bad_alloc reaches the platform's handlers instead of aborting the
// program, as emscripten's default would. A device as large as the platform allows (16384 by
// 16384, with its depth buffer: 2 GiB, beyond the 2 GiB WebAssembly memory) must be refused with
// D3DERR_OUTOFVIDEOMEMORY, and the program's own device made right after must work. Prints one
// line saying so and ends with 0; anything else ends with 1. Run by Web.OutOfMemoryAsOnLinux.
#include "ProgramPresentParameters.h"

#include <cstdio>

namespace
{
HRESULT MakeDevice(IDirect3D9* direct3d, UINT side, IDirect3DDevice9** device)
{
    D3DPRESENT_PARAMETERS parameters = harness::ProgramPresentParameters(reinterpret_cast<HWND>(1));
    if (side != 0)
    {
        parameters.BackBufferWidth = side;
        parameters.BackBufferHeight = side;
    }
    return direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, parameters.hDeviceWindow,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, device);
}
} // namespace

int main()
{
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3d == nullptr)
    {
        std::printf("no Direct3D object\n");
        return 1;
    }
    IDirect3DDevice9* huge = nullptr;
    const HRESULT hugeResult = MakeDevice(direct3d, 16384, &huge);
    IDirect3DDevice9* device = nullptr;
    const HRESULT result = MakeDevice(direct3d, 0, &device);
    const bool cleared = device != nullptr && SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0));
    if (huge != nullptr)
    {
        huge->Release();
    }
    if (device != nullptr)
    {
        device->Release();
    }
    direct3d->Release();
    if (hugeResult != D3DERR_OUTOFVIDEOMEMORY || huge != nullptr || FAILED(result) || !cleared)
    {
        std::printf("the 16384 by 16384 device gave 0x%08lx, the program's device 0x%08lx%s\n",
                    static_cast<unsigned long>(hugeResult), static_cast<unsigned long>(result),
                    cleared ? "" : " and could not be cleared");
        return 1;
    }
    std::printf("out of memory: the device too large was refused, the next one made and cleared\n");
    return 0;
}
