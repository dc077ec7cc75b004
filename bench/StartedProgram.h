// The program's engine started as the application starts it, for the benchmarks that draw whole
// frames: the headless presenter installed, then the engine, camera and first chain of the
// application's start-up (harness::StartEngine, GiveEngineAChain). The engine is a process-wide
// singleton, so it is started once, on first use, and every benchmark of the program uses it
// and its device.
#pragma once

#include "Installed.h"
#include "ProgramDevice.h"
#include "StartedEngine.h"

#include "portable/headless_presenter.h"

namespace bench
{
struct Program
{
    portable::HeadlessPresenter presenter;
    harness::InstalledPresenter presenterInstalled{&presenter};
    cEngine* engine = cEngine::GetInstance();
    cChain* chain = nullptr;

    Program()
    {
        harness::StartEngine(*engine, harness::FakeWindow());
        chain = harness::GiveEngineAChain(*engine);
    }

    // Queues the controls text as the application does every frame.
    void QueueControlsText() const { harness::QueueControlsText(*engine); }
};

// The one started program, made on first use.
inline Program& TheProgram()
{
    static Program program;
    return program;
}
} // namespace bench
