// Everything the program sees of the stand-in platform: Win32, Direct3D 9, D3DX 9 and the error
// utility, under their real names. Included only through Source/Platform.h.
#pragma once

#include "portable/win32_api.h"
#include "portable/d3d9_api.h"
#include "portable/d3dx9_math.h"
#include "portable/d3dx9_objects.h"
#include "portable/dxerr_api.h"
