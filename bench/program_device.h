// The device the benchmarks draw on: the Direct3D object and a software-vertex-processing device
// made with the present parameters of the program's renderer (windowed 1024 by 768 X8R8G8B8, one
// back buffer, discard, automatic D24S8 depth-stencil, immediate presentation).
#pragma once

#include "Platform.h"
#include "ProgramPresentParameters.h"

#include <cstdint>

namespace bench_support
{
class ProgramDevice
{
public:
    ProgramDevice()
    {
        m_direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (m_direct3d == nullptr)
        {
            return;
        }
        D3DPRESENT_PARAMETERS parameters = test_support::ProgramPresentParameters(reinterpret_cast<HWND>(uintptr_t{1}));
        m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, parameters.hDeviceWindow,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &m_device);
    }
    ~ProgramDevice()
    {
        if (m_device != nullptr)
        {
            m_device->Release();
        }
        if (m_direct3d != nullptr)
        {
            m_direct3d->Release();
        }
    }
    ProgramDevice(const ProgramDevice&) = delete;
    ProgramDevice& operator=(const ProgramDevice&) = delete;

    // The device; null when the Direct3D object or the device could not be made.
    IDirect3DDevice9* Get() const { return m_device; }

private:
    IDirect3D9* m_direct3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};
} // namespace bench_support
