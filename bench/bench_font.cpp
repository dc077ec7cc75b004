// The D3DX font's cost per frame: the controls text measured (DT_CALCRECT) and drawn
// (DT_NOCLIP) into the 1024 by 768 back buffer of the software device, as every frame does,
// beside the floor of the same run, the bare clearing of the back buffer. The frame as a whole
// must stay under 1.5 ms. Font creation (fontconfig and FreeType set-up) is measured apart: it
// happens once at start-up.
#include "cApplication.h"

#include "portable/platform.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

// A device made as the program makes it, windowed 1024 by 768.
class Device
{
public:
    Device()
    {
        m_direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (m_direct3d == nullptr)
        {
            return;
        }
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 1024;
        parameters.BackBufferHeight = 768;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = reinterpret_cast<HWND>(uintptr_t{1});
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, parameters.hDeviceWindow,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &m_device);
    }
    ~Device()
    {
        if (m_device != nullptr)
        {
            m_device->Release();
        }
        if (m_direct3d != nullptr)
        {
            m_direct3d->Release();
        }
    }
    IDirect3DDevice9* Get() const { return m_device; }

private:
    IDirect3D9* m_direct3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};

ID3DXFont* CreateArial(IDirect3DDevice9* device)
{
    ID3DXFont* font = nullptr;
    D3DXCreateFontA(device, 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, "Arial", &font);
    return font;
}

void ClearBackBuffer(IDirect3DDevice9* device)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000032, 1.0f, 0);
}

// The floor: what a frame costs before anything is drawn.
void BM_ClearFloor(benchmark::State& state)
{
    Device device;
    if (device.Get() == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
    {
        ClearBackBuffer(device.Get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearFloor)->Unit(benchmark::kMicrosecond);

void BM_ControlsTextMeasure(benchmark::State& state)
{
    Device device;
    ID3DXFont* font = device.Get() != nullptr ? CreateArial(device.Get()) : nullptr;
    if (font == nullptr)
    {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state)
    {
        RECT rect{0, 0, 0, 0};
        benchmark::DoNotOptimize(font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_CALCRECT, kWhite));
        benchmark::DoNotOptimize(rect);
    }
    font->Release();
}
BENCHMARK(BM_ControlsTextMeasure)->Unit(benchmark::kMicrosecond);

// Clear, measure and draw: the font's whole share of a frame, with the floor in it.
void BM_ControlsTextClearMeasureDraw(benchmark::State& state)
{
    Device device;
    ID3DXFont* font = device.Get() != nullptr ? CreateArial(device.Get()) : nullptr;
    if (font == nullptr)
    {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state)
    {
        ClearBackBuffer(device.Get());
        RECT rect{0, 0, 0, 0};
        font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_CALCRECT, kWhite);
        benchmark::DoNotOptimize(font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_NOCLIP, kWhite));
        benchmark::ClobberMemory();
    }
    font->Release();
}
BENCHMARK(BM_ControlsTextClearMeasureDraw)->Unit(benchmark::kMicrosecond);

// Drawing alone, over text already drawn (the blend runs on every covered pixel all the same).
void BM_ControlsTextDraw(benchmark::State& state)
{
    Device device;
    ID3DXFont* font = device.Get() != nullptr ? CreateArial(device.Get()) : nullptr;
    if (font == nullptr)
    {
        state.SkipWithError("no font");
        return;
    }
    RECT rect{0, 0, 0, 0};
    font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_CALCRECT, kWhite);
    ClearBackBuffer(device.Get());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_NOCLIP, kWhite));
        benchmark::ClobberMemory();
    }
    font->Release();
}
BENCHMARK(BM_ControlsTextDraw)->Unit(benchmark::kMicrosecond);

// Once per run: choosing and loading the face, and rendering the glyphs of the first frame.
void BM_CreateFontAndFirstDraw(benchmark::State& state)
{
    Device device;
    if (device.Get() == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
    {
        ID3DXFont* font = CreateArial(device.Get());
        if (font == nullptr)
        {
            state.SkipWithError("no font");
            return;
        }
        RECT rect{0, 0, 0, 0};
        font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_NOCLIP, kWhite);
        font->Release();
    }
}
BENCHMARK(BM_CreateFontAndFirstDraw)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
