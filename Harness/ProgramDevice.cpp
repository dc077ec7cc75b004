// Making and releasing the program's kind of device (ProgramDevice.h).
#include "ProgramDevice.h"

#include "ProgramPresentParameters.h"
#include "ProgramStart.h"

namespace harness
{
D3DXMATRIX ProgramProjection()
{
    const float aspect =
        static_cast<float>(program_start::kBackBufferWidth) / static_cast<float>(program_start::kBackBufferHeight);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, program_start::kFieldOfView, aspect, program_start::kNearPlane,
                               program_start::kFarPlane);
    return projection;
}

HRESULT MakeProgramDevice(IDirect3D9** direct3d, IDirect3DDevice9** device, HWND window)
{
    *device = nullptr;
    *direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (*direct3d == nullptr)
    {
        return E_FAIL;
    }
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters(window);
    return (*direct3d)->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &parameters, device);
}

ProgramDevice::~ProgramDevice()
{
    if (m_direct3d != nullptr)
    {
        m_direct3d->Release();
    }
    if (m_device != nullptr)
    {
        m_device->Release();
    }
}
} // namespace harness
