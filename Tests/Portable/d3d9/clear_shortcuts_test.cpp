// The device's shortcuts (clearing only what was drawn since the last clear, the font's copies of
// text drawn before) change no pixel: random scenes go through a device and through a twin in
// the reference mode, which clears whole buffers and caches nothing, and after every frame the
// presented colour buffers and the depth-stencil buffers must be the same word for word.
// First raw device calls of every kind the platform offers (clears of rectangles and of parts of
// the depth-stencil word, other clear colours, every fill mode and depth state, text in several
// colours, writes through GetBackBuffer), then the program's own frames through its engine:
// random camera, start, target and lengths (unreachable ones too), with and without text, lost
// device gaps (with and without a Reset of the device), and chains replaced in between. Every
// pixel in which a presented frame differs from the one its device presented before lies in a
// tile that the frame was said to differ in (frame_changes.h).
#include "CaptureStdout.h"
#include "Installed.h"
#include "ProgramPresentParameters.h"
#include "SoftwareDeviceFixture.h"

#include "cApplication.h"
#include "cChain.h"
#include "cEngine.h"
#include "cFontManager.h"
#include "cGraphicsRenderer.h"

#include "portable/fault_injection_control.h"
#include "portable/presenter.h"
#include "portable/software_device.h"
#include "portable/win32_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using test_support::FakeWindow;

// Keeps a copy of every presented frame, and of the tiles it came with, until the next one.
class CopyingPresenter final : public portable::IPresenter
{
public:
    void Present(HWND, const portable::FrameView& frame) override
    {
        m_pixels.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
        for (int y = 0; y < frame.height; ++y)
        {
            std::memcpy(m_pixels.data() + static_cast<size_t>(y) * frame.width,
                        frame.pixels + static_cast<size_t>(y) * frame.pitch, sizeof(uint32_t) * frame.width);
        }
        m_toldChanges = frame.changedTiles != nullptr;
        m_changed.clear();
        if (m_toldChanges)
        {
            m_tileSize = frame.changedTileSize;
            m_across = frame.changedTilesAcross;
            const int down = (frame.height + m_tileSize - 1) / m_tileSize;
            m_changed.assign(frame.changedTiles, frame.changedTiles + static_cast<size_t>(m_across) * down);
        }
        ++m_frames;
    }
    // Whether the last frame was told to differ from the one before it in the tile of (x, y).
    bool MayDiffer(int x, int y) const
    {
        return !m_toldChanges ||
               m_changed[static_cast<size_t>(y / m_tileSize) * m_across + static_cast<size_t>(x / m_tileSize)] != 0;
    }
    size_t TilesThatMayDiffer() const
    {
        return static_cast<size_t>(std::count_if(m_changed.begin(), m_changed.end(), [](uint8_t t) { return t != 0; }));
    }

    std::vector<uint32_t> m_pixels;
    int m_frames = 0;
    bool m_toldChanges = false;
    std::vector<uint8_t> m_changed;
    int m_across = 0;
    int m_tileSize = 0;
};

// Every pixel in which the presenter's last frame differs from `before` lies in a tile that the
// frame was said to differ in.
::testing::AssertionResult ChangesAreNamed(const std::vector<uint32_t>& before, const CopyingPresenter& presenter,
                                           int width)
{
    if (before.size() != presenter.m_pixels.size())
    {
        return ::testing::AssertionSuccess(); // nothing to compare with
    }
    for (size_t i = 0; i < before.size(); ++i)
    {
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        if (before[i] != presenter.m_pixels[i] && !presenter.MayDiffer(x, y))
        {
            return ::testing::AssertionFailure() << "(" << x << ", " << y << ") changed in a tile said to be unchanged";
        }
    }
    return ::testing::AssertionSuccess();
}

// Where two buffers first differ, for the failure message.
::testing::AssertionResult SameWords(const std::vector<uint32_t>& fast, const std::vector<uint32_t>& reference,
                                     int width)
{
    if (fast.size() != reference.size())
    {
        return ::testing::AssertionFailure() << "sizes " << fast.size() << " and " << reference.size();
    }
    for (size_t i = 0; i < fast.size(); ++i)
    {
        if (fast[i] != reference[i])
        {
            char words[64];
            std::snprintf(words, sizeof(words), "%08x against %08x", fast[i], reference[i]);
            return ::testing::AssertionFailure()
                   << "first difference at (" << i % width << ", " << i / width << "): " << words;
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint32_t> DepthWords(IDirect3DDevice9* device)
{
    std::vector<uint32_t> words;
    EXPECT_TRUE(portable::ReadDepthStencilWords(device, &words));
    return words;
}

// ---------------------------------------------------------------------------------------------
// Raw device calls.

struct DeviceTwin
{
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    ID3DXLine* line = nullptr;
    ID3DXMesh* sphere = nullptr;
    ID3DXFont* font = nullptr;

    void Create(bool reference)
    {
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
        D3DPRESENT_PARAMETERS parameters = harness::ProgramPresentParameters(FakeWindow());
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, FakeWindow(),
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device),
                  D3D_OK);
        ASSERT_TRUE(portable::SetReferenceMode(device, reference));
        ASSERT_EQ(D3DXCreateLine(device, &line), D3D_OK);
        ASSERT_EQ(D3DXCreateSphere(device, 0.3f, 8, 6, &sphere, nullptr), D3D_OK);
        ASSERT_EQ(D3DXCreateFontA(device, 18, 0, 700, 1, FALSE, 0, 0, 0, 0, "Arial", &font), D3D_OK);
    }
    void Release()
    {
        for (IUnknown* object :
             {static_cast<IUnknown*>(font), static_cast<IUnknown*>(sphere), static_cast<IUnknown*>(line),
              static_cast<IUnknown*>(device), static_cast<IUnknown*>(direct3d)})
        {
            if (object != nullptr)
            {
                object->Release();
            }
        }
    }
};

// One random call, made the same on both devices.
class RandomCalls
{
public:
    explicit RandomCalls(unsigned seed) : m_random(seed) {}

    template <typename Apply> void Next(Apply apply)
    {
        switch (Pick(9))
        {
        case 0:
        case 1:
            Clear(apply);
            break;
        case 2:
            States(apply);
            break;
        case 3:
        case 4:
            Sphere(apply);
            break;
        case 5:
            Line(apply);
            break;
        case 6:
        case 7:
            Text(apply);
            break;
        default:
            WriteThroughBackBuffer(apply);
            break;
        }
    }

private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    float Between(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_random); }

    template <typename Apply> void Clear(Apply apply)
    {
        static const D3DCOLOR colours[] = {0xFF000032, 0xFF000032, 0xFF000000, 0xFF204060};
        static const DWORD flags[] = {D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                      D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                      D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                      D3DCLEAR_TARGET,
                                      D3DCLEAR_ZBUFFER,
                                      D3DCLEAR_STENCIL,
                                      D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL};
        const D3DCOLOR colour = colours[Pick(4)];
        const DWORD flag = flags[Pick(7)];
        const float z = Pick(3) == 0 ? 0.5f : 1.0f;
        const DWORD stencil = static_cast<DWORD>(Pick(2) * 7);
        std::vector<D3DRECT> rects;
        if (Pick(4) == 0)
        {
            for (int i = 0, count = 1 + Pick(3); i < count; ++i)
            {
                const LONG x = Pick(1100) - 40, y = Pick(820) - 40;
                rects.push_back(D3DRECT{x, y, x + Pick(400), y + Pick(300)});
            }
        }
        apply([&](DeviceTwin& twin)
              { twin.device->Clear(static_cast<DWORD>(rects.size()), rects.data(), flag, colour, z, stencil); });
    }

    template <typename Apply> void States(Apply apply)
    {
        static const DWORD fills[] = {D3DFILL_WIREFRAME, D3DFILL_SOLID, D3DFILL_POINT};
        static const DWORD culls[] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE};
        const DWORD fill = fills[Pick(3)], cull = culls[Pick(3)];
        const DWORD zEnable = Pick(4) != 0, zWrite = Pick(4) != 0, zFunc = 1 + Pick(8), lighting = Pick(2);
        apply(
            [&](DeviceTwin& twin)
            {
                twin.device->SetRenderState(D3DRS_FILLMODE, fill);
                twin.device->SetRenderState(D3DRS_CULLMODE, cull);
                twin.device->SetRenderState(D3DRS_ZENABLE, zEnable);
                twin.device->SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
                twin.device->SetRenderState(D3DRS_ZFUNC, zFunc);
                twin.device->SetRenderState(D3DRS_LIGHTING, lighting);
            });
    }

    D3DXMATRIX ViewProjection()
    {
        const D3DXVECTOR3 eye(Between(-4, 4), Between(-3, 3), Between(-5, -1));
        const D3DXVECTOR3 at(Between(-0.5f, 0.5f), Between(-0.5f, 0.5f), Between(-0.5f, 0.5f));
        const D3DXVECTOR3 up(0, 1, 0);
        D3DXMATRIX view, viewProjection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        const D3DXMATRIX projection = test_support::ProgramProjection();
        D3DXMatrixMultiply(&viewProjection, &view, &projection);
        return viewProjection;
    }

    template <typename Apply> void Sphere(Apply apply)
    {
        const D3DXVECTOR3 eye(Between(-4, 4), Between(-3, 3), Between(-5, -1));
        const D3DXVECTOR3 at(0, 0, 0), up(0, 1, 0);
        D3DXMATRIX view, world;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixTranslation(&world, Between(-1.5f, 1.5f), Between(-1, 1), Between(-1, 1));
        const D3DXMATRIX projection = test_support::ProgramProjection();
        apply(
            [&](DeviceTwin& twin)
            {
                twin.device->SetTransform(D3DTS_PROJECTION, &projection);
                twin.device->SetTransform(D3DTS_VIEW, &view);
                twin.device->SetTransform(D3DTS_WORLD, &world);
                twin.sphere->DrawSubset(0);
            });
    }

    template <typename Apply> void Line(Apply apply)
    {
        const D3DXMATRIX viewProjection = ViewProjection();
        D3DXVECTOR3 points[4];
        const int count = 2 + Pick(3);
        for (int i = 0; i < count; ++i)
        {
            points[i] = D3DXVECTOR3(Between(-2, 2), Between(-2, 2), Between(-2, 2));
        }
        const D3DCOLOR colour = 0xFF000000u | static_cast<D3DCOLOR>(m_random() & 0xFFFFFF);
        apply([&](DeviceTwin& twin) { twin.line->DrawTransform(points, count, &viewProjection, colour); });
    }

    template <typename Apply> void Text(Apply apply)
    {
        static const char* texts[] = {cApplication::kControlsText, "Quorvane", "a\tb\r\nline two\rthree", ""};
        static const D3DCOLOR colours[] = {0xFFFFFFFF, 0xFFFFFFFF, 0x80FF8000, 0x00FFFFFF};
        static const DWORD formats[] = {DT_NOCLIP, 0, DT_CENTER, DT_RIGHT | DT_NOCLIP};
        const char* text = texts[Pick(4)];
        const D3DCOLOR colour = colours[Pick(4)];
        const DWORD format = formats[Pick(4)];
        // Mostly the program's place (the top left corner), so that drawings are found again.
        RECT rect{0, 0, 0, 0};
        if (Pick(3) == 0)
        {
            rect.left = Pick(1100) - 50;
            rect.top = Pick(800) - 50;
        }
        apply(
            [&](DeviceTwin& twin)
            {
                RECT measured = rect;
                twin.font->DrawTextA(nullptr, text, -1, &measured, format | DT_CALCRECT, colour);
                twin.font->DrawTextA(nullptr, text, -1, &measured, format, colour);
            });
    }

    template <typename Apply> void WriteThroughBackBuffer(Apply apply)
    {
        const int x = Pick(1024), y = Pick(768);
        const uint32_t value = static_cast<uint32_t>(m_random());
        apply(
            [&](DeviceTwin& twin)
            {
                portable::Surface32 surface{};
                ASSERT_TRUE(portable::GetBackBuffer(twin.device, &surface));
                surface.pixels[static_cast<size_t>(y) * surface.pitch + x] = value;
            });
    }

    std::mt19937 m_random;
};

TEST(ClearShortcuts, RandomDeviceCallsGiveTheReferenceModesPixelsAndDepth)
{
    portable::faults::Reset();
    CopyingPresenter presenter;
    const harness::InstalledPresenter installed(&presenter);
    DeviceTwin fast, reference;
    fast.Create(false);
    reference.Create(true);
    RandomCalls calls(20260101);
    std::vector<uint32_t> fastFrame, fastBefore, referenceBefore;
    int framesWithFewChanges = 0; // frames said to differ from the last in some tiles only
    for (int frame = 0; frame < 160 && !HasFatalFailure(); ++frame)
    {
        auto both = [&](auto call)
        {
            call(fast);
            call(reference);
        };
        both([](DeviceTwin& twin) { twin.device->BeginScene(); });
        for (int i = 0, count = 2 + frame % 7; i < count; ++i)
        {
            calls.Next(both);
        }
        both([](DeviceTwin& twin) { twin.device->EndScene(); });
        fast.device->Present(nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(ChangesAreNamed(fastBefore, presenter, 1024)) << "frame " << frame;
        framesWithFewChanges += presenter.m_toldChanges && presenter.TilesThatMayDiffer() < presenter.m_changed.size();
        fastFrame = presenter.m_pixels;
        fastBefore = fastFrame;
        reference.device->Present(nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(ChangesAreNamed(referenceBefore, presenter, 1024)) << "reference frame " << frame;
        referenceBefore = presenter.m_pixels;
        ASSERT_TRUE(SameWords(fastFrame, presenter.m_pixels, 1024)) << "colour after frame " << frame;
        ASSERT_TRUE(SameWords(DepthWords(fast.device), DepthWords(reference.device), 1024))
            << "depth after frame " << frame;
    }
    EXPECT_GT(framesWithFewChanges, 0) << "no frame was said to be unchanged anywhere";
    fast.Release();
    reference.Release();
    portable::faults::Reset();
}

// ---------------------------------------------------------------------------------------------
// The program's frames: the engine draws with one renderer, font manager and chain at a time, so
// each twin has its own set, and the engine is pointed at one set, then at the other.

class VirtualClock final : public portable::IClock
{
public:
    DWORD Milliseconds() override { return m_now; }
    void Sleep(DWORD milliseconds) override { m_now += milliseconds; }
    DWORD m_now = 0;
};

struct ProgramTwin
{
    cGraphicsRenderer* renderer = nullptr;
    cFontManager* fonts = nullptr;
    cChain* chain = nullptr;
};

class ProgramTwins
{
public:
    ProgramTwins()
    {
        m_engine = cEngine::GetInstance();
        EXPECT_TRUE(m_engine->Initialize(FakeWindow()));
        m_twins[0] = {m_engine->m_renderer, m_engine->m_fontManager, nullptr};
        m_twins[1].renderer = new cGraphicsRenderer();
        EXPECT_TRUE(m_twins[1].renderer->Initialize(FakeWindow()));
        m_twins[1].fonts = new cFontManager();
        m_twins[1].fonts->m_D3DDevice = m_twins[1].renderer->m_D3DDevice;
        m_twins[1].fonts->AddFont("Arial", 18, 700);
        EXPECT_TRUE(portable::SetReferenceMode(m_twins[1].renderer->m_D3DDevice, true));
        NewChain(1.0f, 1.0f);
    }
    ~ProgramTwins()
    {
        Use(0);
        delete m_twins[1].renderer;
        delete m_twins[1].fonts;
        delete m_twins[1].chain;
        delete m_twins[0].chain;
        delete m_engine; // with the first twin's renderer and font manager
    }

    // Points the engine at twin i.
    void Use(int i)
    {
        m_engine->m_renderer = m_twins[i].renderer;
        m_engine->m_fontManager = m_twins[i].fonts;
        m_engine->m_chain = m_twins[i].chain;
    }

    // As the New Chain dialog does: the chain is made while the engine draws with the twin's
    // renderer, so its sphere mesh lives on that twin's device.
    void NewChain(float length1, float length2)
    {
        for (int i = 0; i < 2; ++i)
        {
            Use(i);
            delete m_twins[i].chain;
            m_twins[i].chain = new cChain(length1, length2);
            m_engine->m_chain = m_twins[i].chain;
        }
    }

    template <typename Change> void EachChain(Change change)
    {
        for (ProgramTwin& twin : m_twins)
        {
            change(*twin.chain);
        }
    }

    cEngine* m_engine = nullptr;
    ProgramTwin m_twins[2];
};

TEST(ClearShortcuts, ProgramFramesGiveTheReferenceModesPixelsAndDepth)
{
    portable::faults::Reset();
    VirtualClock clock;
    const harness::InstalledClock clockInstalled(&clock);
    CopyingPresenter presenter;
    const harness::InstalledPresenter presenterInstalled(&presenter);
    {
        ProgramTwins twins;
        std::mt19937 random(17);
        auto between = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
        auto chance = [&](int in) { return std::uniform_int_distribution<int>(0, in - 1)(random) == 0; };
        const D3DXCOLOR white(255.0f, 255.0f, 255.0f, 255.0f);
        std::vector<uint32_t> fastFrame, fastBefore;
        int framesWithFewChanges = 0; // frames said to differ from the last in some tiles only
        for (int frame = 0; frame < 240 && !::testing::Test::HasFatalFailure(); ++frame)
        {
            if (chance(3))
            {
                const float angle = between(-7, 7), radius = between(2, 5), height = between(-3, 3);
                const D3DXVECTOR3 eye(radius * std::cos(angle), height, radius * std::sin(angle));
                twins.m_engine->m_camera->m_position = eye;
                twins.m_engine->m_camera->m_look = D3DXVECTOR3(-eye.x, -height, -eye.z);
            }
            if (chance(12))
            {
                const float lengths[] = {1.0f, 0.5f, 2.0f, 0.0f, -1.0f, 0.25f};
                twins.NewChain(lengths[random() % 6], lengths[random() % 6]);
            }
            if (chance(3))
            {
                const D3DXVECTOR3 start(between(-1, 1), between(-1, 1), between(-1, 1));
                const D3DXVECTOR3 target(between(-2.5f, 2.5f), between(-2.5f, 2.5f), between(-2.5f, 2.5f));
                test_support::CaptureStdout quiet; // the solver's trace
                twins.EachChain(
                    [&](cChain& chain)
                    {
                        chain.m_start = start;
                        chain.m_target = target;
                        chain.Solve();
                    });
                quiet.Take();
            }
            // A lost device skips the next frames of both twins; the text queued meanwhile is
            // drawn all at once afterwards, copies over copies. A real loss ends in a Reset of
            // the device (fresh buffers); a passing one only in answers of the cooperative level.
            const int lostFrames = chance(12) ? 1 + static_cast<int>(random() % 3) : 0;
            const bool realLoss = lostFrames > 0 && chance(2);
            if (lostFrames > 0 && !realLoss)
            {
                portable::faults::SetCooperativeLevel(D3DERR_DEVICELOST, 2 * lostFrames);
            }
            const bool text = !chance(4);
            for (int i = 0; i < 2; ++i)
            {
                twins.Use(i);
                if (realLoss)
                {
                    portable::faults::LoseDevice(lostFrames); // taken by this twin's device
                }
                if (text)
                {
                    twins.m_engine->AddText(cApplication::kControlsText, "Arial", 0, white);
                }
                const int presented = presenter.m_frames;
                twins.m_engine->RenderFrame();
                if (i == 0)
                {
                    fastFrame = presenter.m_frames != presented ? presenter.m_pixels : std::vector<uint32_t>();
                    if (presenter.m_frames != presented)
                    {
                        ASSERT_TRUE(ChangesAreNamed(fastBefore, presenter, 1024)) << "frame " << frame;
                        framesWithFewChanges +=
                            presenter.m_toldChanges && presenter.TilesThatMayDiffer() < presenter.m_changed.size();
                        fastBefore = fastFrame;
                    }
                }
                else
                {
                    const std::vector<uint32_t> referenceFrame =
                        presenter.m_frames != presented ? presenter.m_pixels : std::vector<uint32_t>();
                    ASSERT_TRUE(SameWords(fastFrame, referenceFrame, 1024)) << "colour after frame " << frame;
                }
            }
            ASSERT_TRUE(SameWords(DepthWords(twins.m_twins[0].renderer->m_D3DDevice),
                                  DepthWords(twins.m_twins[1].renderer->m_D3DDevice), 1024))
                << "depth after frame " << frame;
        }
        EXPECT_GT(portable::faults::CallCount("IDirect3DDevice9::Reset"), 0) << "no lost device was reset";
        EXPECT_GT(framesWithFewChanges, 0) << "no frame was said to be unchanged anywhere";
    }
    portable::faults::Reset();
}
} // namespace
