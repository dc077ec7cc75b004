// The graphics renderer: its start-up (present parameters, device, line), the capability
// decisions, the projection, the frame's start and lines, and each failed call traced at its line.
#include "cGraphicsRenderer.h"

#include "CountingDevice.h"
#include "RecordingFont.h"
#include "RenderingFixture.h"
#include "SoftwareDeviceFixture.h"
#include "TracedCalls.h"

#include "portable/fault_injection_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace faults = portable::faults;
using test_support::DebugOutputCapture;
using test_support::FakeWindow;
using test_support::IsTraceLine;
namespace traced = test_support::traced_calls;

// Each test starts from "nothing fails" and leaves it so.
class RendererTest : public ::testing::Test
{
protected:
    // The fault settings, the injected capability record and the journal are reached through free
    // functions and shared between tests, so a fault left by an earlier test would otherwise reach
    // this one.
    void SetUp() override { faults::Reset(); }
    // FailAlways faults are not used up by a call, so they are cleared here before another fixture
    // in the same process runs.
    void TearDown() override { faults::Reset(); }

    // A renderer started with a fake window.
    std::unique_ptr<cGraphicsRenderer> Started()
    {
        // The caller owns the renderer, and its destruction gives up the Direct3D references.
        // Initialize is expected to return true even when the Direct3D object or the device could
        // not be made, so the failure tests use this helper too and check the pointers themselves.
        std::unique_ptr<cGraphicsRenderer> renderer(new cGraphicsRenderer());
        EXPECT_TRUE(renderer->Initialize(FakeWindow()));
        return renderer;
    }

    // The arguments of the journaled calls named `call`, in order.
    static std::vector<std::string> ArgsOf(const std::string& _call)
    {
        // Names are compared whole, so the interface prefix must be given as the journal writes
        // it, for example "IDirect3D9::CheckDeviceType". The result is empty when the call was not
        // journaled.
        std::vector<std::string> args;
        for (const faults::JournalEntry& entry : faults::Journal())
        {
            if (entry.call == _call)
            {
                args.push_back(entry.args);
            }
        }
        return args;
    }
};

// The behaviour flags the device was created with, as CreateDevice received them ("0x20"); empty
// when it was not called while the journal ran.
std::string CreateDeviceFlags()
{
    // Stops at the first CreateDevice entry, so with several renderers in one journal only the
    // first one's flags would be seen.
    for (const faults::JournalEntry& entry : faults::Journal())
    {
        if (entry.call == "IDirect3D9::CreateDevice")
        {
            // The flags are the last argument, so the text after the last space is taken. Without
            // a space, rfind gives npos, npos + 1 wraps to 0 and the whole string is returned.
            return entry.args.substr(entry.args.rfind(' ') + 1);
        }
    }
    return std::string();
}

// Builds a capability record holding only the fields that the renderer's decisions and its copied
// limits are tested on.
D3DCAPS9 Caps(DWORD _devCaps, DWORD _vertexShader, DWORD _pixelShader, DWORD _maxConstants = 0, DWORD _targets = 1)
{
    // Value initialisation zeroes the remaining fields, so no leftover capability bit can sway a
    // decision.
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.DevCaps = _devCaps;
    caps.VertexShaderVersion = _vertexShader;
    caps.PixelShaderVersion = _pixelShader;
    caps.MaxVertexShaderConst = _maxConstants;
    caps.NumSimultaneousRTs = _targets;
    return caps;
}

// ---------------------------------------------------------------------------------------------
// Construction and start-up

TEST_F(RendererTest, InitializeFillsThePresentParametersAndCreatesDeviceAndLine)
{
    // Kept in a variable so that the same handle can be compared with hDeviceWindow after
    // start-up.
    HWND window = FakeWindow(7);
    cGraphicsRenderer renderer;
    // The journal spans Initialize alone. The GetRenderState calls further down come after
    // StopJournal and so cannot disturb the expected call list.
    faults::StartJournal();
    EXPECT_TRUE(renderer.Initialize(window));
    faults::StopJournal();

    // These values carry over to other tests: 1024 by 768 gives the projection its aspect and
    // fixes the pixel positions read from the back buffer.
    const D3DPRESENT_PARAMETERS& pp = renderer.m_D3DPP;
    EXPECT_EQ(pp.BackBufferWidth, 1024u);
    EXPECT_EQ(pp.BackBufferHeight, 768u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(pp.MultiSampleQuality, 0u);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp.hDeviceWindow, window);
    EXPECT_EQ(pp.Windowed, TRUE);
    EXPECT_EQ(pp.EnableAutoDepthStencil, TRUE);
    // The eight stencil bits are needed by BeginFrame, whose clear has flags=7: target (1), depth
    // (2) and stencil (4). Direct3D rejects a stencil clear when the depth buffer has no stencil.
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(pp.Flags, 0u);
    EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(pp.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE));

    // Fatal checks for the object and the device, because the device is dereferenced below to read
    // its render states back.
    ASSERT_NE(renderer.m_D3DObject, nullptr);
    ASSERT_NE(renderer.m_D3DDevice, nullptr);
    EXPECT_NE(renderer.m_D3DLine, nullptr);

    // The calls of start-up, in order.
    EXPECT_EQ(faults::JournalCalls({"Direct3DCreate9", "IDirect3D9::GetAdapterDisplayMode",
                                    "IDirect3D9::CheckDeviceType", "IDirect3D9::GetDeviceCaps",
                                    "IDirect3D9::CreateDevice", "IDirect3DDevice9::SetRenderState", "D3DXCreateLine"}),
              (std::vector<std::string>{
                  "Direct3DCreate9", "IDirect3D9::GetAdapterDisplayMode", "IDirect3D9::CheckDeviceType",
                  "IDirect3D9::CheckDeviceType", "IDirect3D9::GetDeviceCaps", "IDirect3D9::CreateDevice",
                  "IDirect3DDevice9::SetRenderState", "IDirect3DDevice9::SetRenderState",
                  "IDirect3DDevice9::SetRenderState", "IDirect3DDevice9::SetRenderState", "D3DXCreateLine"}));
    // The desktop mode checked for a windowed device, then X8R8G8B8 for a full-screen one
    // (adapter, HAL = 1, adapter format, back-buffer format, windowed).
    EXPECT_EQ(ArgsOf("IDirect3D9::CheckDeviceType"), (std::vector<std::string>{"0 1 22 22 1", "0 1 22 22 0"}));
    // Lighting off, depth test and depth writes on, ambient 0xFFFAFAFA, in that order.
    EXPECT_EQ(ArgsOf("IDirect3DDevice9::SetRenderState"),
              (std::vector<std::string>{"137=0", "7=1", "14=1", "139=4294638330"}));
    // The journal shows only what was passed; reading the states back shows that the device took
    // them. The journal's decimal 4294638330 is the same number as 0xFFFAFAFA.
    DWORD value = 0;
    ASSERT_EQ(renderer.m_D3DDevice->GetRenderState(D3DRS_AMBIENT, &value), D3D_OK);
    EXPECT_EQ(value, 0xFFFAFAFAu);
    ASSERT_EQ(renderer.m_D3DDevice->GetRenderState(D3DRS_LIGHTING, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
}

// ---------------------------------------------------------------------------------------------
// Capability decisions, on capability records injected into GetDeviceCaps

struct CapsCase
{
    // Shown through SCOPED_TRACE, so a failed check names its case.
    const char* name;
    // The vertex constant count and the render target count in this record are overwritten in the
    // loop.
    D3DCAPS9 caps;
    // Kept as text because it is compared with the journal's wording: 0x40 is hardware vertex
    // processing, 0x20 is software vertex processing.
    const char* expectedFlags; // the behaviour flags CreateDevice receives
    // Kept apart from the pixel shader result because the two are decided separately: two cases
    // have one at 3.0 and the other just below.
    bool expectedVertexShader30;
    bool expectedPixelShader30;
};

// Runs a full start-up for each record and checks three independent decisions: the
// transform-and-lighting bit selects the vertex processing flag, and each shader version is
// compared with 3.0 by itself.
TEST_F(RendererTest, CapabilityDecisions)
{
    // A shader version packs the major number above an eight-bit minor one. So 2.255 ends in
    // 0x02FF, the last value below 3.0 with 0x0300, and the pair tests the exact edge of the
    // comparison. 3.1 shows that higher versions pass, and 0 stands for no shaders.
    const CapsCase cases[] = {
        {"no hardware T&L, shaders 2.0", Caps(0, D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0)), "0x20", false, false},
        {"hardware T&L, shaders exactly 3.0",
         Caps(D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0)), "0x40", true, true},
        {"hardware T&L among other bits, shaders 3.1",
         Caps(D3DDEVCAPS_HWTRANSFORMANDLIGHT | 0x1 | 0x80000, D3DVS_VERSION(3, 1), D3DPS_VERSION(3, 1)), "0x40", true,
         true},
        {"vertex 3.0, pixel just below", Caps(0, D3DVS_VERSION(3, 0), D3DPS_VERSION(2, 255)), "0x20", true, false},
        {"pixel 3.0, vertex just below", Caps(0, D3DVS_VERSION(2, 255), D3DPS_VERSION(3, 0)), "0x20", false, true},
        {"no shaders at all", Caps(D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0, 0), "0x40", false, false},
    };
    for (const CapsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the previous case's record before the next one is set.
        faults::Reset();
        D3DCAPS9 caps = c.caps;
        // The same 256 and 4 go into each case. They differ from the defaults of Caps, 0 and 1, so
        // the checks below show that the limits are copied from the record whatever the shader
        // versions are.
        caps.MaxVertexShaderConst = 256;
        caps.NumSimultaneousRTs = 4;
        // Must come before Started, because Initialize reads the capabilities and picks the device
        // flags from them in the same run.
        faults::SetDeviceCaps(caps);

        faults::StartJournal();
        std::unique_ptr<cGraphicsRenderer> renderer = Started();
        faults::StopJournal();
        // The left side is a std::string, so this compares the characters and not two pointers.
        EXPECT_EQ(CreateDeviceFlags(), c.expectedFlags);
        EXPECT_EQ(renderer->m_D3DDeviceCaps.m_vertexShader30, c.expectedVertexShader30);
        EXPECT_EQ(renderer->m_D3DDeviceCaps.m_pixelShader30, c.expectedPixelShader30);
        EXPECT_EQ(renderer->m_D3DDeviceCaps.m_maxVertexShaderConst, 256u);
        EXPECT_EQ(renderer->m_D3DDeviceCaps.m_numSimultaneousRTs, 4u);
        EXPECT_NE(renderer->m_D3DDevice, nullptr);
    }
}

// No record is injected here, so the device's own capabilities decide. Most other tests in this
// fixture run on this same path.
TEST_F(RendererTest, TheSoftwareDeviceGetsSoftwareVertexProcessing)
{
    faults::StartJournal();
    std::unique_ptr<cGraphicsRenderer> renderer = Started();
    faults::StopJournal();
    EXPECT_EQ(CreateDeviceFlags(), "0x20");
    EXPECT_NE(renderer->m_D3DDevice, nullptr);
}

// A record GetDeviceCaps could not fill counts as all zero, whatever the record held before.
TEST_F(RendererTest, UnreadableCapabilitiesCountAsZero)
{
    // This record would lead to 0x40, both shader flags and the limits 256 and 4. Each expected
    // value below is the opposite or zero, so any part of the record that got through would show.
    faults::SetDeviceCaps(Caps(D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 256, 4));
    faults::FailCall("IDirect3D9::GetDeviceCaps", D3DERR_INVALIDCALL);
    // Takes up the trace line that the failed call writes. Its wording is checked in
    // EveryTracedCallLeavesOneTraceLineAndGoesOn.
    DebugOutputCapture debug;
    faults::StartJournal();
    std::unique_ptr<cGraphicsRenderer> renderer = Started();
    faults::StopJournal();
    EXPECT_EQ(CreateDeviceFlags(), "0x20");
    EXPECT_FALSE(renderer->m_D3DDeviceCaps.m_vertexShader30);
    EXPECT_FALSE(renderer->m_D3DDeviceCaps.m_pixelShader30);
    EXPECT_EQ(renderer->m_D3DDeviceCaps.m_maxVertexShaderConst, 0u);
    EXPECT_EQ(renderer->m_D3DDeviceCaps.m_numSimultaneousRTs, 0u);
    // Failing to read the capabilities does not end start-up: the device is still created, with
    // the software flag.
    EXPECT_NE(renderer->m_D3DDevice, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Projection, frame start, lines

TEST_F(RendererTest, ProjectionUsesTheBackBufferAspect)
{
    std::unique_ptr<cGraphicsRenderer> renderer = Started();
    renderer->SetProjection();

    // Computed in float so that it rounds to the same 1.3333334 that the expected matrix entries
    // are divided by.
    const float aspect = 1024.0f / 768.0f;
    EXPECT_EQ(aspect, 1.3333334f);
    // The vertical scale is the cotangent of half the field of view. For 0.7853982, a quarter of
    // pi, it is about 2.41421, which makes the horizontal scale _11 about 1.81066.
    const float h = static_cast<float>(1.0 / std::tan(0.7853982 / 2.0));
    const D3DXMATRIX& m = renderer->m_projectionMatrix;
    EXPECT_NEAR(m._11, h / 1.3333334f, 1e-6f);
    EXPECT_NEAR(m._22, h, 1e-6f);
    // Depth range for a near plane of 0.1 and a far plane of 1000: _33 is 1000 / 999.9, about
    // 1.0001, and _43 is -0.1 times that. A point at depth 0.1 thus maps to 0 and one at depth
    // 1000 to 1.
    EXPECT_NEAR(m._33, 1000.0f / (1000.0f - 0.1f), 1e-6f);
    // A left-handed projection copies the view depth into w. A right-handed one would have -1
    // here.
    EXPECT_EQ(m._34, 1.0f);
    EXPECT_NEAR(m._43, -0.1f * 1000.0f / (1000.0f - 0.1f), 1e-6f);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // A perspective matrix uses five cells: the first three of the diagonal, _34 and _43.
            // The other eleven must be exactly zero, including the last diagonal cell, which would
            // be 1 in an identity matrix.
            const bool used = (row == column && row < 3) || (row == 2 && column == 3) || (row == 3 && column == 2);
            if (!used)
            {
                EXPECT_EQ(m.m[row][column], 0.0f) << row << "," << column;
            }
        }
    }

    // The same matrix is set on the device.
    D3DMATRIX onDevice{};
    ASSERT_EQ(renderer->m_D3DDevice->GetTransform(D3DTS_PROJECTION, &onDevice), D3D_OK);
    for (int i = 0; i < 16; ++i)
    {
        // Walks the sixteen floats in a row from _11. Exact equality is right here, since the
        // device is given the finished matrix and nothing is computed again.
        EXPECT_EQ((&onDevice._11)[i], (&m._11)[i]) << i;
    }
}

// The aspect is the back buffer's, not the window's: nothing but the present parameters feeds it.
TEST_F(RendererTest, ProjectionIgnoresAnythingButTheBackBuffer)
{
    std::unique_ptr<cGraphicsRenderer> renderer = Started();
    renderer->SetProjection();
    // A copy, not a reference, because the second SetProjection writes to the same member.
    const D3DXMATRIX first = renderer->m_projectionMatrix;
    // Changes the window handle in the present parameters and leaves the back buffer size alone,
    // so the second matrix must match the first bit for bit.
    renderer->m_D3DPP.hDeviceWindow = FakeWindow(99);
    renderer->SetProjection();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ((&first._11)[i], (&renderer->m_projectionMatrix._11)[i]);
    }
}

// Checks the whole journal of one BeginFrame, so an added, missing or reordered device call fails
// the test. A change to the frame's start has to be made here as well.
TEST_F(RendererTest, BeginFrameSetsViewBeginsClearsAndSetsFillAndCull)
{
    std::unique_ptr<cGraphicsRenderer> renderer = Started();
    // The offsets land in the last row of the matrix, _41 to _43, and are distinct so that swapped
    // entries would show when the view is read back.
    D3DXMatrixTranslation(&renderer->m_viewMatrix, 1.0f, 2.0f, 3.0f);
    // Started after start-up, so the render states set by Initialize are not in the list.
    faults::StartJournal();
    renderer->BeginFrame();
    faults::StopJournal();

    const std::vector<faults::JournalEntry> journal = faults::Journal();
    std::vector<std::string> calls;
    for (const faults::JournalEntry& entry : journal)
    {
        // Joined with a space even when there are no arguments, which is why the expected
        // BeginScene entry ends in one.
        calls.push_back(entry.call + " " + entry.args);
    }
    // The numbers are Direct3D's own: transform 2 is the view, render state 8 is the fill mode
    // with 2 for wireframe, and render state 22 is the cull mode with 3 for counter-clockwise.
    EXPECT_EQ(calls, (std::vector<std::string>{"IDirect3DDevice9::SetTransform 2", "IDirect3DDevice9::BeginScene ",
                                               "IDirect3DDevice9::Clear flags=7 color=0xff000032",
                                               "IDirect3DDevice9::SetRenderState 8=2",
                                               "IDirect3DDevice9::SetRenderState 22=3"}));
    D3DMATRIX view{};
    ASSERT_EQ(renderer->m_D3DDevice->GetTransform(D3DTS_VIEW, &view), D3D_OK);
    EXPECT_EQ(view._41, 1.0f);
    EXPECT_EQ(view._42, 2.0f);
    EXPECT_EQ(view._43, 3.0f);
    // BeginFrame leaves the scene open, so whoever calls it has to end the scene.
    renderer->m_D3DDevice->EndScene();

    // The clear fills the back buffer with the background.
    portable::Surface32 backBuffer{};
    ASSERT_TRUE(portable::GetBackBuffer(renderer->m_D3DDevice, &backBuffer));
    // The top byte of an X8R8G8B8 pixel carries no colour and may hold anything, so it is forced
    // to 0xFF before comparing.
    EXPECT_EQ(backBuffer.pixels[0] | 0xFF000000u, 0xFF000032u);
    // The bottom right pixel of 1024 by 768. The pitch is used as a count of pixels, not bytes,
    // because it steps through the pixel array directly.
    EXPECT_EQ(backBuffer.pixels[767 * backBuffer.pitch + 1023] | 0xFF000000u, 0xFF000032u);
}

// Colours reach the line object through the clamping conversion.
TEST_F(RendererTest, DrawLineConvertsTheColour)
{
    struct ColourCase
    {
        D3DXCOLOR colour;
        // The argument text the journal keeps for a line call: the number of points and the
        // converted colour.
        const char* expected;
    };
    // Each component is clamped to the range 0 to 1 and then scaled to a byte, so 255.0 and 1.0
    // both give ff. In the third case 0.5 gives 127.5, rounded to 80 hex, 0.2 gives 51 or 33 hex,
    // and -3 becomes 00.
    const ColourCase cases[] = {
        {D3DXCOLOR(255.0f, 0.0f, 0.0f, 255.0f), "count=2 color=0xffff0000"},
        {D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f), "count=2 color=0xffff0000"},
        {D3DXCOLOR(0.5f, 0.2f, -3.0f, 1.0f), "count=2 color=0xff803300"},
        {D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f), "count=2 color=0xffffffff"},
    };
    std::unique_ptr<cGraphicsRenderer> renderer = Started();
    renderer->SetProjection();
    renderer->BeginFrame();
    faults::StartJournal();
    for (const ColourCase& c : cases)
    {
        renderer->DrawLine(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f), c.colour);
    }
    faults::StopJournal();
    renderer->m_D3DDevice->EndScene();
    const std::vector<std::string> args = ArgsOf("ID3DXLine::DrawTransform");
    // Fatal, because the loop is bounded by the journaled calls and uses the same index into the
    // four cases.
    ASSERT_EQ(args.size(), 4u);
    for (size_t i = 0; i < args.size(); ++i)
    {
        EXPECT_EQ(args[i], cases[i].expected) << i;
    }
}

// The line goes through view times projection (view first) and nothing else: a world transform
// left on the device does not move it.
TEST_F(RendererTest, DrawLineUsesViewTimesProjectionOnly)
{
    std::unique_ptr<cGraphicsRenderer> renderer = Started();
    // The eye stands two units in front of the origin and looks straight at it, so the line's
    // start falls on the centre of the screen at depth 2.
    const D3DXVECTOR3 eye(0.0f, 0.0f, -2.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&renderer->m_viewMatrix, &eye, &at, &up);
    renderer->SetProjection();
    D3DXMATRIX world;
    // If the world transform were applied, the line would rise by 0.5 * 2.41421 / 2, about 0.60 of
    // half the screen height. That is some 232 rows, well away from the row examined below.
    D3DXMatrixTranslation(&world, 0.0f, 0.5f, 0.0f);
    renderer->m_D3DDevice->SetTransform(D3DTS_WORLD, &world);
    renderer->BeginFrame();
    renderer->DrawLine(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f),
                       D3DXCOLOR(255.0f, 0.0f, 0.0f, 255.0f));
    renderer->m_D3DDevice->EndScene();

    portable::Surface32 backBuffer{};
    ASSERT_TRUE(portable::GetBackBuffer(renderer->m_D3DDevice, &backBuffer));
    // The expected end is worked out from view and projection alone. With x = 1 at depth 2 it lies
    // about 0.905 of the half width right of the centre, near column 975.
    const test_support::ScreenPoint end =
        test_support::Project(D3DXVECTOR3(1.0f, 0.0f, 0.0f), renderer->m_viewMatrix, renderer->m_projectionMatrix);
    // A horizontal red line on the centre row from the centre to the projected end, nothing above.
    const int row = 384;
    int red = 0;
    // Starts eight pixels right of centre column 512 and stops two short of the projected end, so
    // rounding at the tips of the line does not matter.
    for (int x = 520; x < static_cast<int>(end.x) - 2; ++x)
    {
        red += (backBuffer.pixels[row * backBuffer.pitch + x] | 0xFF000000u) == 0xFFFF0000u ? 1 : 0;
        // Twenty rows above the line the background of the clear must still stand.
        EXPECT_EQ(backBuffer.pixels[(row - 20) * backBuffer.pitch + x] | 0xFF000000u, 0xFF000032u);
    }
    // Equals the number of columns visited, so a single gap in the line fails the test.
    EXPECT_EQ(red, static_cast<int>(end.x) - 2 - 520);
}

// ---------------------------------------------------------------------------------------------
// Without a Direct3D object, a device or a line object

TEST_F(RendererTest, WithoutDirect3DNothingIsMadeAndNothingCrashes)
{
    // Direct3DCreate9 reports failure by a null pointer and not by a result code. This failure
    // leaves no trace line, as the last check shows.
    faults::FailAlways("Direct3DCreate9", E_FAIL);
    DebugOutputCapture debug;
    std::unique_ptr<cGraphicsRenderer> renderer = Started();
    EXPECT_EQ(renderer->m_D3DObject, nullptr);
    EXPECT_EQ(renderer->m_D3DDevice, nullptr);
    EXPECT_EQ(renderer->m_D3DLine, nullptr);
    // The decisions still rest on a zero record.
    EXPECT_EQ(renderer->m_D3DDeviceCaps.m_capsFlags, static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    // The version in a zeroed record is 0, which is below 3.0.
    EXPECT_FALSE(renderer->m_D3DDeviceCaps.m_vertexShader30);
    EXPECT_FALSE(renderer->m_D3DDeviceCaps.m_pixelShader30);
    // The present parameters are filled all the same.
    EXPECT_EQ(renderer->m_D3DPP.BackBufferWidth, 1024u);

    // Each of these must return before it touches the missing device or line.
    renderer->SetProjection();
    renderer->BeginFrame();
    renderer->DrawLine(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    // Covers start-up and the frame calls together, so the skipped calls must be silent too.
    EXPECT_EQ(debug.Text(), "");
}

// Here the Direct3D object exists and only the device is missing, so the adapter checks still run
// and everything that needs the device is skipped.
TEST_F(RendererTest, WithoutDeviceNoStatesNoLineAndFramesDoNothing)
{
    faults::FailAlways("IDirect3D9::CreateDevice", D3DERR_NOTAVAILABLE);
    DebugOutputCapture debug;
    // Left running through the frame calls as well, so the zero count of render states covers both
    // start-up and BeginFrame.
    faults::StartJournal();
    std::unique_ptr<cGraphicsRenderer> renderer = Started();
    renderer->SetProjection();
    renderer->BeginFrame();
    renderer->DrawLine(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    faults::StopJournal();
    EXPECT_NE(renderer->m_D3DObject, nullptr);
    EXPECT_EQ(renderer->m_D3DDevice, nullptr);
    EXPECT_EQ(renderer->m_D3DLine, nullptr);
    EXPECT_EQ(faults::CallCount("IDirect3DDevice9::SetRenderState"), 0);
    EXPECT_EQ(faults::CallCount("D3DXCreateLine"), 0);
    // A second line would mean that a later step had gone on with the missing device and failed in
    // its turn.
    EXPECT_EQ(debug.Lines().size(), 1u); // the failed CreateDevice only
}

// ---------------------------------------------------------------------------------------------
// Every traced call, failed by injection: one trace line naming this file, the call's line, its
// text and the result, then the caller's next step.

enum class Phase
{
    // The phase is needed because SetRenderState is called four times in start-up and twice in
    // BeginFrame; the name and skip count alone would not tell which group is meant.
    StartUp, // the fault is set before Initialize
    Frame,   // the fault is set after Initialize, before a frame: projection, begin, two lines
};

// One row of the table: which call fails, how its trace must read and what must happen afterwards.
struct InjectedFault
{
    // Must be spelled as in the journal, since the same text arms the fault and finds the failed
    // entry.
    const char* call; // the platform call failed
    // Counts from the start of the phase. A skip of 2 in start-up lets the lighting and depth test
    // states through and fails the third one, the depth write state.
    int skip;         // calls of it let through first
    Phase phase;
    test_support::TracedCall traced;
    HRESULT hr;
    const char* hrText;
    // The journal entry (call and arguments) that must follow the failed call; empty when the
    // failure ends the operation, checked by `after` instead.
    const char* next;
    // Runs for each row, also for those with a `next` entry, and checks what the renderer holds at
    // the end.
    std::function<void(const cGraphicsRenderer&)> after;
};

// Each row starts a new renderer, fails exactly one call and draws two lines. The trace is checked
// first, then the journal after the failed entry, then the renderer's state.
TEST_F(RendererTest, EveryTracedCallLeavesOneTraceLineAndGoesOn)
{
    // Used where the failed call is not essential: a refused state, check or draw leaves both the
    // device and the line in place.
    const auto hasDeviceAndLine = [](const cGraphicsRenderer& _renderer)
    {
        EXPECT_NE(_renderer.m_D3DDevice, nullptr);
        EXPECT_NE(_renderer.m_D3DLine, nullptr);
    };
    const InjectedFault calls[] = {
        {"IDirect3D9::CreateDevice", 0, Phase::StartUp, traced::kCreateDevice, D3DERR_NOTAVAILABLE,
         "D3DERR_NOTAVAILABLE (0x8876086a)", "",
         [](const cGraphicsRenderer& _renderer)
         {
             EXPECT_EQ(_renderer.m_D3DDevice, nullptr);
             EXPECT_EQ(_renderer.m_D3DLine, nullptr);
         }},
        {"IDirect3DDevice9::SetRenderState", 0, Phase::StartUp, traced::kLightingState, D3DERR_INVALIDCALL,
         "D3DERR_INVALIDCALL (0x8876086c)", "IDirect3DDevice9::SetRenderState 7=1", hasDeviceAndLine},
        {"IDirect3DDevice9::SetRenderState", 1, Phase::StartUp, traced::kDepthTestState, D3DERR_INVALIDCALL,
         "D3DERR_INVALIDCALL (0x8876086c)", "IDirect3DDevice9::SetRenderState 14=1", hasDeviceAndLine},
        {"IDirect3DDevice9::SetRenderState", 2, Phase::StartUp, traced::kDepthWriteState, D3DERR_INVALIDCALL,
         "D3DERR_INVALIDCALL (0x8876086c)", "IDirect3DDevice9::SetRenderState 139=4294638330", hasDeviceAndLine},
        {"IDirect3DDevice9::SetRenderState", 3, Phase::StartUp, traced::kAmbientState, D3DERR_INVALIDCALL,
         "D3DERR_INVALIDCALL (0x8876086c)", "D3DXCreateLine ", hasDeviceAndLine},
        {"D3DXCreateLine", 0, Phase::StartUp, traced::kCreateLine, E_OUTOFMEMORY, "E_OUTOFMEMORY (0x8007000e)", "",
         [](const cGraphicsRenderer& _renderer)
         {
             EXPECT_NE(_renderer.m_D3DDevice, nullptr);
             EXPECT_EQ(_renderer.m_D3DLine, nullptr);
         }},
        {"IDirect3D9::CheckDeviceType", 0, Phase::StartUp, traced::kWindowedDeviceType, D3DERR_NOTAVAILABLE,
         "D3DERR_NOTAVAILABLE (0x8876086a)", "IDirect3D9::CheckDeviceType", hasDeviceAndLine},
        {"IDirect3D9::CheckDeviceType", 1, Phase::StartUp, traced::kFullScreenDeviceType, D3DERR_NOTAVAILABLE,
         "D3DERR_NOTAVAILABLE (0x8876086a)", "IDirect3D9::GetDeviceCaps", hasDeviceAndLine},
        {"IDirect3D9::GetDeviceCaps", 0, Phase::StartUp, traced::kGetDeviceCaps, D3DERR_INVALIDDEVICE,
         "D3DERR_INVALIDDEVICE (0x8876086b)", "IDirect3D9::CreateDevice", hasDeviceAndLine},
        {"IDirect3DDevice9::SetRenderState", 0, Phase::Frame, traced::kFillModeState, D3DERR_INVALIDCALL,
         "D3DERR_INVALIDCALL (0x8876086c)", "IDirect3DDevice9::SetRenderState 22=3", hasDeviceAndLine},
        {"IDirect3DDevice9::SetRenderState", 1, Phase::Frame, traced::kCullModeState, D3DERR_INVALIDCALL,
         "D3DERR_INVALIDCALL (0x8876086c)", "ID3DXLine::DrawTransform count=2 color=0xffff0000", hasDeviceAndLine},
        {"ID3DXLine::DrawTransform", 0, Phase::Frame, traced::kDrawTransform, D3DERR_INVALIDCALL,
         "D3DERR_INVALIDCALL (0x8876086c)", "ID3DXLine::DrawTransform count=2 color=0xff00ff00", hasDeviceAndLine},
    };

    for (const InjectedFault& c : calls)
    {
        SCOPED_TRACE(std::string(c.call) + " line " + std::to_string(c.traced.line));
        // Each row needs a clean slate, because a fault left from the row before would add a
        // second trace line.
        faults::Reset();
        faults::StartJournal();
        // Made anew in each round, so the count of one line below belongs to this row alone.
        DebugOutputCapture debug;
        std::unique_ptr<cGraphicsRenderer> renderer(new cGraphicsRenderer());
        if (c.phase == Phase::StartUp)
        {
            // Fails one call after the skipped ones. It has to be armed before Initialize, where
            // the start-up calls are made.
            faults::FailCall(c.call, c.hr, 1, c.skip);
        }
        EXPECT_TRUE(renderer->Initialize(FakeWindow()));
        if (c.phase == Phase::Frame)
        {
            // Start-up entries are dropped so that the search below counts SetRenderState from the
            // first frame call, in step with the skip count of the fault armed next.
            faults::ClearJournal();
            faults::FailCall(c.call, c.hr, 1, c.skip);
        }
        renderer->SetProjection();
        renderer->BeginFrame();
        renderer->DrawLine(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f),
                           D3DXCOLOR(255.0f, 0.0f, 0.0f, 255.0f));
        // The second line has another colour so that, when the first DrawTransform fails, the
        // following journal entry can be told apart as the second call: 0xff00ff00 after
        // 0xffff0000.
        renderer->DrawLine(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f),
                           D3DXCOLOR(0.0f, 255.0f, 0.0f, 255.0f));
        // Null in the row where CreateDevice fails.
        if (renderer->m_D3DDevice != nullptr)
        {
            renderer->m_D3DDevice->EndScene();
        }
        faults::StopJournal();

        const std::vector<std::string> lines = debug.Lines();
        // Fatal, since the first line is read below. Exactly one line also means that the failure
        // did not make later calls fail.
        ASSERT_EQ(lines.size(), 1u) << debug.Text();
        EXPECT_EQ(debug.Text().back(), '\n');
        EXPECT_TRUE(IsTraceLine(lines[0], c.traced.file, c.traced.line, c.traced.text, c.hrText));

        // The call after the failed one.
        const std::vector<faults::JournalEntry> journal = faults::Journal();
        int seen = 0;
        // The journal's size stands for "not found" and is ruled out by the check after the loop.
        size_t failed = journal.size();
        for (size_t i = 0; i < journal.size(); ++i)
        {
            // The counter moves only on entries of the named call, because && stops before it
            // otherwise. With a skip of 1, the first match compares 0 and goes on, and the second
            // compares 1 and ends the search.
            if (journal[i].call == c.call && seen++ == c.skip)
            {
                failed = i;
                break;
            }
        }
        ASSERT_LT(failed, journal.size());
        if (std::string(c.next).empty())
        {
            // Nothing is drawn without a line object, nothing reaches a device that is missing.
            for (size_t i = failed + 1; i < journal.size(); ++i)
            {
                EXPECT_NE(journal[i].call, "ID3DXLine::DrawTransform");
                // With the line creation failed the device still exists, and BeginFrame goes on
                // using it. Only a missing device rules out further device calls.
                if (renderer->m_D3DDevice == nullptr)
                {
                    // rfind from position 0 returns 0 only if the name begins with the prefix, so
                    // this rejects any method of the device.
                    EXPECT_NE(journal[i].call.rfind("IDirect3DDevice9::", 0), 0u) << journal[i].call;
                }
            }
        }
        else
        {
            ASSERT_LT(failed + 1, journal.size());
            const std::string next = journal[failed + 1].call + " " + journal[failed + 1].args;
            // Only the beginning is compared, so a row may name the call and leave its arguments
            // out, as those for CheckDeviceType and CreateDevice do.
            EXPECT_EQ(next.substr(0, std::string(c.next).size()), c.next);
        }
        c.after(*renderer);
    }
}

// The text call of DrawTextPacket: traced when it returns a negative value, not when it
// returns 0; the packet is left as it was.
TEST_F(RendererTest, DrawTextPacketTracesANegativeResultOnly)
{
    std::vector<test_support::TextCall> textLog;
    // Logs its text calls to textLog and gets no release log. The test owns this reference and
    // gives it up at the end.
    test_support::RecordingFont* font = new test_support::RecordingFont("Arial", &textLog, nullptr);
    cTextPacket packet;
    packet.m_font = font;
    packet.m_text = "Controls:";
    packet.m_rect = RECT{0, 0, 90, 18};
    packet.m_color = D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f);
    packet.m_flags = DT_RIGHT;

    // Not initialised, so it has no device: drawing a packet needs only the packet's own font.
    cGraphicsRenderer renderer;
    DebugOutputCapture debug;
    font->m_result = 0;
    renderer.DrawTextPacket(&packet);
    EXPECT_EQ(debug.Text(), "");

    // The result code 0x8876086c has its top bit set and so becomes negative as an INT, which is
    // how a text call's failure is told from a height of 0.
    font->m_result = static_cast<INT>(D3DERR_INVALIDCALL);
    renderer.DrawTextPacket(&packet);
    const std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(IsTraceLine(lines[0], traced::kDrawTextPacket.file, traced::kDrawTextPacket.line,
                            traced::kDrawTextPacket.text, "D3DERR_INVALIDCALL (0x8876086c)"));

    // Both calls: no sprite, the whole text, the packet's rectangle, its flags with DT_NOCLIP added,
    // its colour converted.
    ASSERT_EQ(textLog.size(), 2u);
    for (const test_support::TextCall& call : textLog)
    {
        EXPECT_TRUE(call.spriteWasNull);
        EXPECT_EQ(call.text, "Controls:");
        EXPECT_EQ(call.count, -1);
        EXPECT_EQ(call.rect.right, 90);
        EXPECT_EQ(call.rect.bottom, 18);
        // DT_CALCRECT must be absent, since with it the font would only measure the text and draw
        // nothing.
        EXPECT_EQ(call.flags, static_cast<DWORD>(DT_RIGHT | DT_NOCLIP));
        EXPECT_EQ(call.color, 0xFFFFFFFFu);
    }
    // The packet keeps its own flags and rectangle.
    EXPECT_EQ(packet.m_flags, static_cast<DWORD>(DT_RIGHT));
    EXPECT_EQ(packet.m_rect.right, 90);
    font->Release();
}

TEST_F(RendererTest, DrawTextPacketSkipsAPacketWithoutFont)
{
    // The packet's font is null from construction. Both this packet and a null packet pointer must
    // be passed over without a trace.
    cGraphicsRenderer renderer;
    cTextPacket packet;
    packet.m_text = "no font";
    DebugOutputCapture debug;
    renderer.DrawTextPacket(&packet);
    renderer.DrawTextPacket(nullptr);
    EXPECT_EQ(debug.Text(), "");
}

// The traced calls stand at their lines in the source itself, each with its trace on that line.
TEST_F(RendererTest, TracedCallsStandAtTheirLinesInTheSource)
{
    // The table covers several source files, and only the renderer's calls are checked here. Line
    // numbers are part of the check, so adding or removing lines above a traced call means
    // updating the table.
    for (const test_support::TracedCall& call : traced::kAll)
    {
        if (std::string(call.file) == traced::kRenderer)
        {
            EXPECT_TRUE(test_support::IsTracedCallLine(call.file, call.line, traced::SourceSpelling(call), call.text));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Teardown

// Each of the three references is given up exactly once: with one reference of the test's own on
// each, every count reaches zero only when the test lets go of it.
// Stand-ins that only note in a shared log when they are released.
class ReleaseLoggingObject final : public IDirect3D9
{
public:
    // Keeps a reference, so the log must outlive the object.
    explicit ReleaseLoggingObject(std::vector<std::string>& _log) : m_log(_log) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // A fixed number, as nothing is counted: the object lives on the test's stack and must not
    // delete itself.
    ULONG AddRef() override { return 2; }
    ULONG Release() override
    {
        m_log.push_back("Direct3D object");
        return 1;
    }
    // This and the remaining methods only fail, as the object serves destruction and not start-up.
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_FAIL; }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return E_FAIL; }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9*) override { return E_FAIL; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9**) override
    {
        return E_FAIL;
    }

private:
    std::vector<std::string>& m_log;
};

// Builds on CountingDevice, so only Release has to be written here and the rest of the device
// interface is inherited.
class ReleaseLoggingDevice final : public test_support::CountingDevice
{
public:
    explicit ReleaseLoggingDevice(std::vector<std::string>& _log) : m_log(_log) {}
    ULONG Release() override
    {
        m_log.push_back("device");
        // The entry is logged before the base class does its own work for the release, whose count
        // is returned.
        return CountingDevice::Release();
    }

private:
    std::vector<std::string>& m_log;
};

class ReleaseLoggingLine final : public ID3DXLine
{
public:
    explicit ReleaseLoggingLine(std::vector<std::string>& _log) : m_log(_log) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override
    {
        m_log.push_back("line");
        // Not zero, so the caller is told that the object lives on, which holds for one on the
        // stack.
        return 1;
    }
    HRESULT GetDevice(IDirect3DDevice9**) override { return E_FAIL; }
    HRESULT DrawTransform(const D3DXVECTOR3*, DWORD, const D3DXMATRIX*, D3DCOLOR) override { return E_FAIL; }
    HRESULT OnLostDevice() override { return E_FAIL; }
    HRESULT OnResetDevice() override { return E_FAIL; }

private:
    std::vector<std::string>& m_log;
};

TEST_F(RendererTest, DestructionReleasesTheDirect3DObjectThenTheDeviceThenTheLine)
{
    // Declared before the three objects, so it is destroyed after them and their references to it
    // stay valid.
    std::vector<std::string> log;
    ReleaseLoggingObject object(log);
    ReleaseLoggingDevice device(log);
    ReleaseLoggingLine line(log);
    // Made with new so that the test decides when the destructor runs and can read the log
    // afterwards.
    cGraphicsRenderer* renderer = new cGraphicsRenderer();
    // The members are filled in directly, without Initialize, so the log holds nothing but what
    // the destructor does.
    renderer->m_D3DObject = &object;
    renderer->m_D3DDevice = &device;
    renderer->m_D3DLine = &line;
    delete renderer;
    // Comparing the whole log checks the order and also that each object is released just once.
    EXPECT_EQ(log, (std::vector<std::string>{"Direct3D object", "device", "line"}));
}

TEST_F(RendererTest, DestructionReleasesObjectDeviceAndLineOnce)
{
    cGraphicsRenderer* renderer = new cGraphicsRenderer();
    ASSERT_TRUE(renderer->Initialize(FakeWindow()));
    // The pointers are saved because the renderer's members are gone once it is deleted.
    IDirect3D9* object = renderer->m_D3DObject;
    IDirect3DDevice9* device = renderer->m_D3DDevice;
    ID3DXLine* line = renderer->m_D3DLine;
    ASSERT_NE(object, nullptr);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(line, nullptr);
    // With the renderer's reference and this one, the destructor must take away exactly one. A
    // missed release would leave a count above zero below, and a second one would destroy the
    // object too early.
    object->AddRef();
    device->AddRef();
    line->AddRef();
    delete renderer;

    // Let go in the reverse order of creation, so that a reference the line may hold on its
    // device, or the device on its object, is gone before that count is checked.
    EXPECT_EQ(line->Release(), 0u);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(object->Release(), 0u);
}
} // namespace
