// A D3DX buffer of bytes, as the creating functions hand out (the sphere's adjacency).
#pragma once

#include "portable/d3dx9_objects.h"

#include <vector>

namespace portable
{
// Creates a buffer holding a copy of `bytes`. Reference counted, deleted at zero.
ID3DXBuffer* CreateBuffer(std::vector<unsigned char> bytes);
} // namespace portable
