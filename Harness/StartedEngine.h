// The program's engine started as the application's start-up starts it (cApplication::Initialize),
// for the tests and benchmarks that draw whole frames without the application and its window:
// the engine initialised on a window handle, the camera placed on the start-up orbit
// (ProgramStart.h, looking at the origin), the first chain made with
// lengths 1 and 1 and given to the engine; and the controls text queued as every frame queues it.
// The engine is the process-wide singleton; whoever starts it decides when it is deleted.
#pragma once

#include "cChain.h"
#include "cEngine.h"

namespace harness
{
// cEngine::Initialize on `window`, then the camera placed as the start-up places it. Returns
// Initialize's result; the camera is placed either way, as the start-up goes on either way.
bool StartEngine(cEngine& engine, HWND window);

// A new chain of the given lengths (1 and 1 at start-up) that the engine then refers to. The
// caller owns it and deletes it after the engine, as the application does.
cChain* GiveEngineAChain(cEngine& engine, float length1 = 1.0f, float length2 = 1.0f);

// Queues the controls text in the font, flags and colour of every frame.
void QueueControlsText(cEngine& engine);
} // namespace harness
