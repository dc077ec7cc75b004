// The one include that gives the system its platform: the real Windows, Direct3D 9 and D3DX 9
// headers on Windows, our portable stand-in everywhere else. The error-trace utility is ours on
// both, so that a failed call leaves the same trace line everywhere. No other file of the system
// tests for the platform.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#include <io.h>
#include <fcntl.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <portable/dxerr_api.h>
#else
#include <portable/platform.h>
#endif
