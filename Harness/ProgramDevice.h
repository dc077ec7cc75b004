// A device made as the program's renderer makes it, for benchmarks and tests that draw without
// the renderer: the Direct3D object and a software-vertex-processing device on the default
// adapter with the program's present parameters (ProgramPresentParameters.h), on a window
// handle that the software device never looks behind.
#pragma once

#include "portable/platform.h"

#include <cstdint>

namespace harness
{
// The projection the program's renderer sets (cGraphicsRenderer::SetProjection): its field of
// view, the back buffer's aspect and its near and far planes, from the program's start-up values.
D3DXMATRIX ProgramProjection();

// A window handle for devices under test.
inline HWND FakeWindow(uintptr_t id = 1)
{
    return reinterpret_cast<HWND>(id);
}

// Makes the Direct3D object and the device into *direct3d and *device (each null when not made)
// and returns CreateDevice's result, or E_FAIL when there is no Direct3D object. The caller
// releases both, the object first, as the program does.
HRESULT MakeProgramDevice(IDirect3D9** direct3d, IDirect3DDevice9** device, HWND window = FakeWindow());

// The same, owned: both are released once, in the program's order, when it goes.
class ProgramDevice
{
public:
    ProgramDevice() { MakeProgramDevice(&m_direct3d, &m_device); }
    ~ProgramDevice();
    ProgramDevice(const ProgramDevice&) = delete;
    ProgramDevice& operator=(const ProgramDevice&) = delete;

    // The device; null when the Direct3D object or the device could not be made.
    IDirect3DDevice9* Get() const { return m_device; }

private:
    IDirect3D9* m_direct3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};
} // namespace harness
