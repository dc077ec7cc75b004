// The software device's cost per frame at 1024 by 768, beside its floor: the bare clear of the
// back buffer and the depth-stencil buffer that every frame starts with. The frame is the
// program's: projection and view, clear, the fixed states, three axis lines, four wireframe
// spheres of 6 slices and 6 stacks with a world transform each, two link lines, present.
#include "Platform.h"
#include "ProgramDevice.h"
#include "portable/software_device.h"

#include <benchmark/benchmark.h>

namespace
{
struct Scene
{
    harness::ProgramDevice program;
    IDirect3DDevice9* device = program.Get();
    ID3DXLine* line = nullptr;
    ID3DXMesh* sphere = nullptr;

    Scene()
    {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(250, 250, 250));
        D3DXCreateLine(device, &line);
        D3DXCreateSphere(device, 0.05f, 6, 6, &sphere, nullptr);
    }
    ~Scene()
    {
        line->Release();
        sphere->Release();
    }
    void Clear()
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000032, 1.0f, 0);
    }
};

void DrawLine(Scene& scene, const D3DXMATRIX& viewProjection, D3DXVECTOR3 from, D3DXVECTOR3 to, D3DCOLOR color)
{
    const D3DXVECTOR3 points[] = {from, to};
    scene.line->DrawTransform(points, 2, &viewProjection, color);
}

void DrawSphere(Scene& scene, const D3DXVECTOR3& at)
{
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, at.x, at.y, at.z);
    scene.device->SetTransform(D3DTS_WORLD, &world);
    scene.sphere->DrawSubset(0);
}

// The floor is the full clear: the device's reference mode fills the whole of both buffers every
// time (otherwise it fills only what was drawn since the last clear).
void BM_ClearBothBuffers(benchmark::State& state)
{
    Scene scene;
    portable::SetReferenceMode(scene.device, true);
    for (auto _ : state)
    {
        scene.Clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearBothBuffers)->Unit(benchmark::kMicrosecond);

void BM_ProgramFrame(benchmark::State& state)
{
    Scene scene;
    const D3DXMATRIX projection = harness::ProgramProjection();
    const D3DXVECTOR3 eye(0.0f, 0.0f, -2.0f);
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    const D3DXVECTOR3 start(0, 0, 0), joint(0.911438f, 0, -0.411438f), end(0.5f, 0, 0.5f), target(0.5f, 0, 0.5f);
    for (auto _ : state)
    {
        scene.device->TestCooperativeLevel();
        scene.device->SetTransform(D3DTS_PROJECTION, &projection);
        scene.device->SetTransform(D3DTS_VIEW, &view);
        scene.device->BeginScene();
        scene.Clear();
        scene.device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        scene.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        DrawLine(scene, viewProjection, {0, 0, 0}, {1, 0, 0}, 0xFFFF0000);
        DrawLine(scene, viewProjection, {0, 0, 0}, {0, 1, 0}, 0xFF00FF00);
        DrawLine(scene, viewProjection, {0, 0, 0}, {0, 0, 1}, 0xFF0000FF);
        DrawSphere(scene, start);
        DrawSphere(scene, joint);
        DrawSphere(scene, end);
        DrawLine(scene, viewProjection, start, joint, 0xFFFFFFFF);
        DrawLine(scene, viewProjection, joint, end, 0xFFFFFFFF);
        DrawSphere(scene, target);
        scene.device->EndScene();
        scene.device->Present(nullptr, nullptr, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProgramFrame)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
