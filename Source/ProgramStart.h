// What the program starts with, kept once for the program and for whatever must start as it does
// (the tests, the harness and the benchmarks): the main window's title, the back buffer, the
// projection and the camera's orbit. Plain constants, so that a file that knows nothing else of
// the program (the desktop benchmark) can read them too.
#pragma once

namespace program_start
{
constexpr char kWindowTitle[] = "Quorvane - Orlenby - Engineering Test";

// The back buffer: 1024 by 768 whatever the size of the window's client area; presentation
// scales it to the client area.
constexpr unsigned int kBackBufferWidth = 1024;
constexpr unsigned int kBackBufferHeight = 768;

// The projection: a vertical field of view of a quarter turn's half (pi/4, 0.7853982 as a float:
// D3DX_PI / 4), near and far planes at 0.1 and 1000 world units.
constexpr float kFieldOfView = 3.141592654f / 4.0f;
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 1000.0f;

// The camera's orbit after start-up: -pi/2 in single precision is 0xBFC90FDB.
constexpr float kStartRadius = 2.0f;
constexpr float kStartAngle = -0x1.921fb6p+0f;
constexpr float kStartHeight = 0.0f;
} // namespace program_start
