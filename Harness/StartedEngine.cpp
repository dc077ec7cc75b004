// The application's start-up steps for the engine, camera and first chain (StartedEngine.h).
#include "StartedEngine.h"

#include "ProgramStart.h"
#include "cApplication.h"

#include <cmath>

namespace harness
{
bool StartEngine(cEngine& engine, HWND window)
{
    const bool started = engine.Initialize(window);
    const float radius = program_start::kStartRadius;
    const float angle = program_start::kStartAngle;
    const float height = program_start::kStartHeight;
    const float cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float sine = static_cast<float>(std::sin(static_cast<double>(angle)));
    const D3DXVECTOR3 eye(radius * cosine, height, radius * sine);
    engine.m_camera->m_position = eye;
    engine.m_camera->m_look = D3DXVECTOR3(-eye.x, -height, -eye.z);
    return started;
}

cChain* GiveEngineAChain(cEngine& engine, float length1, float length2)
{
    cChain* chain = new cChain(length1, length2);
    engine.m_chain = chain;
    return chain;
}

void QueueControlsText(cEngine& engine)
{
    engine.AddText(cApplication::kControlsText, "Arial", 0, D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f));
}
} // namespace harness
