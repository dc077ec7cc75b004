// Internal access to the software device for the other parts of the stand-in platform (the D3DX
// font draws its glyphs straight into the back buffer). The program never includes this.
#pragma once

#include "portable/d3d9_api.h"

#include <cstdint>

namespace portable
{
// A writable view of 32-bit X8R8G8B8 pixels, rows top to bottom; pitch counts pixels.
struct Surface32
{
    uint32_t* pixels;
    int width;
    int height;
    int pitch;
};

// The back buffer of a device made by this platform's Direct3DCreate9. Returns false (and
// leaves out untouched) for a null device or one made elsewhere.
bool GetBackBuffer(IDirect3DDevice9* device, Surface32* out);
} // namespace portable
