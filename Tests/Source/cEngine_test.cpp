// The engine: its start-up, the calls of one frame in order, what the frames show, the text queue
// and the frames skipped or reset while the device is lost or not reset.
#include "cApplication.h"
#include "cEngine.h"

#include "CaptureStdout.h"
#include "RenderingFixture.h"
#include "TestClock.h"
#include "TracedCalls.h"

#include "portable/fault_injection_control.h"
#include "portable/software_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace faults = portable::faults;
using harness::TestClock;
using test_support::DebugOutputCapture;
using test_support::ScreenPoint;

const uint32_t kBackground = 0xFF000032u;
const uint32_t kWhite = 0xFFFFFFFFu;
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kGreen = 0xFF00FF00u;
const uint32_t kBlue = 0xFF0000FFu;

class Engine : public test_support::EngineTest
{
protected:
    // Journal texts are compared on their beginning: the journal shortens long texts.
    static constexpr size_t kArgsKept = 48;

    // The journal of one call of `_work`, reduced to "call args" texts of the calls named.
    template <typename Work> std::vector<std::string> Journaled(Work _work, const std::vector<std::string>& _only)
    {
        faults::ClearJournal();
        faults::StartJournal();
        _work();
        faults::StopJournal();
        std::vector<std::string> calls;
        for (const faults::JournalEntry& entry : faults::Journal())
        {
            for (const std::string& name : _only)
            {
                if (entry.call == name)
                {
                    calls.push_back(entry.args.empty() ? entry.call
                                                       : entry.call + " " + entry.args.substr(0, kArgsKept));
                }
            }
        }
        return calls;
    }

    // The texts drawn (not measured) by one call of `_work`, in order.
    template <typename Work> std::vector<std::string> TextsDrawn(Work _work)
    {
        return Journaled(_work, {"ID3DXFont::DrawTextA"});
    }

    void Solve()
    {
        test_support::CaptureStdout quiet;
        m_chain->Solve();
    }

    // Pixels of the colour in the frame, outside the square of half-size _radius around (x, y).
    int CountAwayFrom(float _x, float _y, int _radius, uint32_t _color) const
    {
        int count = 0;
        for (int y = 0; y < 768; ++y)
        {
            for (int x = 0; x < 1024; ++x)
            {
                const bool near = std::abs(x - static_cast<int>(std::lround(_x))) <= _radius &&
                                  std::abs(y - static_cast<int>(std::lround(_y))) <= _radius;
                count += !near && Pixel(x, y) == _color ? 1 : 0;
            }
        }
        return count;
    }
};

const std::vector<std::string> kFrameCalls = {
    "IDirect3DDevice9::TestCooperativeLevel",
    "IDirect3DDevice9::SetTransform",
    "IDirect3DDevice9::BeginScene",
    "IDirect3DDevice9::Clear",
    "IDirect3DDevice9::SetRenderState",
    "ID3DXLine::DrawTransform",
    "ID3DXMesh::DrawSubset",
    "ID3DXFont::DrawTextA",
    "IDirect3DDevice9::EndScene",
    "IDirect3DDevice9::Present",
};

// ---------------------------------------------------------------------------------------------
// Start-up

TEST_F(Engine, GetInstanceCreatesOneEngineWithNothingInIt)
{
    cEngine* engine = cEngine::GetInstance();
    EXPECT_EQ(cEngine::GetInstance(), engine);
    EXPECT_EQ(engine->m_camera, nullptr);
    EXPECT_EQ(engine->m_renderer, nullptr);
    EXPECT_EQ(engine->m_fontManager, nullptr);
    EXPECT_EQ(engine->m_chain, nullptr);
    m_engine = engine;
}

TEST_F(Engine, InitializeMakesCameraRendererAndFontManagerWithTheTextFont)
{
    StartEngine();
    ASSERT_NE(m_engine->m_camera, nullptr);
    ASSERT_NE(m_engine->m_renderer, nullptr);
    ASSERT_NE(m_engine->m_fontManager, nullptr);
    EXPECT_EQ(m_engine->m_chain, nullptr);
    EXPECT_EQ(m_engine->m_camera->m_worldUp, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_engine->m_camera->m_up, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(m_engine->m_renderer->m_D3DDevice, nullptr);
    EXPECT_EQ(m_engine->m_fontManager->m_D3DDevice, m_engine->m_renderer->m_D3DDevice);
    EXPECT_NE(m_engine->m_fontManager->GetFont("Arial"), nullptr);
    EXPECT_EQ(m_engine->m_fontManager->m_fonts.size(), 1u);
}

TEST_F(Engine, TheTextFontIsArialOfHeight18AndWeight700)
{
    const std::vector<std::string> created = Journaled([this] { StartEngine(); }, {"D3DXCreateFontA"});
    EXPECT_EQ(created, (std::vector<std::string>{"D3DXCreateFontA height=18 weight=700 face=Arial"}));
}

// ---------------------------------------------------------------------------------------------
// One frame: the calls, in order

TEST_F(Engine, EachFrameMakesItsCallsInOrder)
{
    StartLikeTheApplication();
    const std::vector<std::string> expected = {
        "IDirect3DDevice9::TestCooperativeLevel",
        "IDirect3DDevice9::SetTransform 3",
        "IDirect3DDevice9::SetTransform 2",
        "IDirect3DDevice9::BeginScene",
        "IDirect3DDevice9::Clear flags=7 color=0xff000032",
        "IDirect3DDevice9::SetRenderState 8=2",
        "IDirect3DDevice9::SetRenderState 22=3",
        "ID3DXLine::DrawTransform count=2 color=0xffff0000",
        "ID3DXLine::DrawTransform count=2 color=0xff00ff00",
        "ID3DXLine::DrawTransform count=2 color=0xff0000ff",
        "IDirect3DDevice9::SetTransform 256",
        "ID3DXMesh::DrawSubset 0",
        "IDirect3DDevice9::SetTransform 256",
        "ID3DXMesh::DrawSubset 0",
        "IDirect3DDevice9::SetTransform 256",
        "ID3DXMesh::DrawSubset 0",
        "ID3DXLine::DrawTransform count=2 color=0xffffffff",
        "ID3DXLine::DrawTransform count=2 color=0xffffffff",
        "IDirect3DDevice9::SetTransform 256",
        "ID3DXMesh::DrawSubset 0",
        std::string("ID3DXFont::DrawTextA ") + std::string(cApplication::kControlsText).substr(0, kArgsKept),
        "IDirect3DDevice9::EndScene",
        "IDirect3DDevice9::Present",
    };
    m_engine->AddText(cApplication::kControlsText, "Arial", 0, D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f));
    EXPECT_EQ(Journaled([this] { m_engine->RenderFrame(); }, kFrameCalls), expected);
    // The same in the next frame, and after a solve that leaves nothing reachable.
    m_engine->AddText(cApplication::kControlsText, "Arial", 0, D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f));
    EXPECT_EQ(Journaled([this] { m_engine->RenderFrame(); }, kFrameCalls), expected);
    m_chain->m_target = D3DXVECTOR3(10.0f, 0.0f, 10.0f);
    Solve();
    m_engine->AddText(cApplication::kControlsText, "Arial", 0, D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f));
    EXPECT_EQ(Journaled([this] { m_engine->RenderFrame(); }, kFrameCalls), expected);
    EXPECT_EQ(m_presenter.FrameCount(), 3);
}

// The basis is computed before the view, so the camera's zero start-up up vector is never used,
// and the renderer draws with the camera's view.
TEST_F(Engine, TheFrameBuildsTheViewFromTheCamera)
{
    StartLikeTheApplication();
    m_engine->RenderFrame();
    const cCamera& camera = *m_engine->m_camera;
    EXPECT_NEAR(camera.m_up.x, 0.0f, 1e-5f);
    EXPECT_EQ(camera.m_up.y, 4.0f);
    EXPECT_EQ(camera.m_up.z, 0.0f);
    D3DXMATRIX expected;
    const D3DXVECTOR3 at(camera.m_position.x + camera.m_look.x, camera.m_position.y + camera.m_look.y,
                         camera.m_position.z + camera.m_look.z);
    D3DXMatrixLookAtLH(&expected, &camera.m_position, &at, &camera.m_up);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ((&camera.m_viewMatrix._11)[i], (&expected._11)[i]) << i;
        EXPECT_EQ((&m_engine->m_renderer->m_viewMatrix._11)[i], (&expected._11)[i]) << i;
    }
    // World +X goes to the right of the view, +Y up.
    const ScreenPoint x = ProjectNow(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    const ScreenPoint y = ProjectNow(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_GT(x.x, 600.0f);
    EXPECT_NEAR(x.y, 384.0f, 0.5f);
    EXPECT_LT(y.y, 200.0f);
    EXPECT_NEAR(y.x, 512.0f, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// What the frames show (pixel probes on the presented frame)

// The axes alone (a frame without a chain): red X from the centre to the right, green Y from the
// centre up, blue Z shrunk to the centre.
TEST_F(Engine, TheAxesFromTheStartUpCamera)
{
    StartEngine();
    m_engine->RenderFrame();
    ASSERT_EQ(m_presenter.FrameCount(), 1);
    SaveFrame("axes_only");

    const ScreenPoint centre = ProjectNow(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const ScreenPoint xEnd = ProjectNow(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    const ScreenPoint yEnd = ProjectNow(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(centre.x, 512.0f, 0.5f);
    EXPECT_NEAR(centre.y, 384.0f, 0.5f);

    // The unit Y axis reaches past the top edge at this distance; the X axis ends inside the view.
    EXPECT_LT(yEnd.y, 0.0f);
    EXPECT_LT(xEnd.x, 1000.0f);
    for (float t = 0.05f; t < 0.95f; t += 0.05f)
    {
        EXPECT_GT(CountNear(centre.x + t * (xEnd.x - centre.x), centre.y, 1, kRed), 0) << t;
    }
    for (float y = centre.y - 10.0f; y >= 1.0f; y -= 10.0f)
    {
        EXPECT_GT(CountNear(centre.x, y, 1, kGreen), 0) << y;
    }
    // Nothing beyond the end of X, nothing to the left or below.
    EXPECT_EQ(CountNear(xEnd.x + 20.0f, centre.y, 5, kRed), 0);
    EXPECT_EQ(CountNear(centre.x - 100.0f, centre.y, 5, kRed), 0);
    EXPECT_EQ(CountNear(centre.x, centre.y + 100.0f, 5, kGreen), 0);
    // The Z axis points straight away from the viewer: no blue pixel away from the centre.
    EXPECT_EQ(CountAwayFrom(centre.x, centre.y, 2, kBlue), 0);
    // The rest is background.
    EXPECT_EQ(Pixel(0, 0), kBackground);
    EXPECT_EQ(Pixel(1023, 767), kBackground);
    EXPECT_EQ(Pixel(100, 600), kBackground);
}

// The blue Z axis ends at (0, 0, 1): seen from a camera turned away from the start, its pixels run
// from the centre to where the projection puts that point, and no further.
TEST_F(Engine, TheZAxisEndsAtZ1SeenFromTheSide)
{
    StartEngine();
    const D3DXVECTOR3 eye(1.6f, 0.8f, -1.2f);
    m_engine->m_camera->m_position = eye;
    m_engine->m_camera->m_look = D3DXVECTOR3(-eye.x, -eye.y, -eye.z);
    m_engine->RenderFrame();
    SaveFrame("z_axis_from_the_side");

    const ScreenPoint centre = ProjectNow(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const ScreenPoint zEnd = ProjectNow(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    ASSERT_GT(std::hypot(zEnd.x - centre.x, zEnd.y - centre.y), 100.0f) << "the axis is seen from the side";
    for (float t = 0.1f; t < 0.95f; t += 0.1f)
    {
        EXPECT_GT(CountNear(centre.x + t * (zEnd.x - centre.x), centre.y + t * (zEnd.y - centre.y), 1, kBlue), 0) << t;
    }
    for (float t : {1.1f, 1.3f, 1.6f})
    {
        EXPECT_EQ(CountNear(centre.x + t * (zEnd.x - centre.x), centre.y + t * (zEnd.y - centre.y), 3, kBlue), 0) << t;
    }
}

// The frame's clear sets the whole depth-stencil buffer to depth 1 and stencil 0.
TEST_F(Engine, TheFrameClearsDepthTo1AndStencilTo0)
{
    StartEngine();
    IDirect3DDevice9* device = m_engine->m_renderer->m_D3DDevice;
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 0x5A), D3D_OK);
    m_engine->RenderFrame();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1023, 767}, std::pair{100, 600}})
    {
        float depth = 0.0f;
        uint32_t stencil = 0xFFu;
        ASSERT_TRUE(portable::ReadDepthStencil(device, x, y, &depth, &stencil));
        EXPECT_EQ(depth, 1.0f) << x << "," << y;
        EXPECT_EQ(stencil, 0u) << x << "," << y;
    }
}

// The start-up frame as the program shows it: the straight chain along +X over the X axis, the
// spheres at its points and the target, the controls text at the top left.
TEST_F(Engine, TheStartUpFrame)
{
    StartLikeTheApplication();
    RenderControlsFrame();
    ASSERT_EQ(m_presenter.FrameCount(), 1);
    SaveFrame("startup_frame");

    const ScreenPoint start = ProjectNow(m_chain->m_start);
    const ScreenPoint joint = ProjectNow(m_chain->m_joint);
    const ScreenPoint target = ProjectNow(m_chain->m_target);
    const ScreenPoint yEnd = ProjectNow(D3DXVECTOR3(0.0f, 1.0f, 0.0f));

    // Link 1 lies on the X axis and is drawn after it: white from the centre to the joint.
    for (float t = 0.1f; t < 0.9f; t += 0.1f)
    {
        EXPECT_GT(CountNear(start.x + t * (joint.x - start.x), start.y, 1, kWhite), 0) << t;
    }
    // Link 2 runs on from the joint off the right edge (the end, at (2, 0, 0), is out of view).
    EXPECT_GT(CountNear(1020.0f, start.y, 1, kWhite), 0);
    // The green Y axis above the centre, clear of the start sphere.
    EXPECT_GT(CountNear(start.x, start.y + 0.6f * (yEnd.y - start.y), 1, kGreen), 0);

    // Spheres (white wireframes about 23 pixels across the radius at this distance) at the start,
    // the joint and the target: white above and below the centre row.
    for (const ScreenPoint& sphere : {start, joint, target})
    {
        EXPECT_GT(CountNear(sphere.x, sphere.y - 12.0f, 8, kWhite), 0) << sphere.x;
        EXPECT_GT(CountNear(sphere.x, sphere.y + 12.0f, 8, kWhite), 0) << sphere.x;
    }
    // Between the spheres, off the centre row, the background.
    EXPECT_EQ(CountNear(0.5f * (start.x + target.x), start.y - 12.0f, 6, kWhite), 0);

    // White text at the top left: the first line "Controls:", within the text's measured extent.
    EXPECT_GT(CountNear(40.0f, 9.0f, 9, kWhite), 10);
    EXPECT_EQ(Pixel(1023, 0), kBackground);
    EXPECT_EQ(Pixel(0, 767), kBackground);
    EXPECT_EQ(Pixel(1023, 767), kBackground);
}

// After the first solve: the joint at (0.911438, 0, -0.411438), the end on the target, both links
// meeting at the joint.
TEST_F(Engine, TheFirstSolvedFrame)
{
    StartLikeTheApplication();
    Solve();
    EXPECT_NEAR(m_chain->m_joint.x, 0.911438f, 1e-6f);
    EXPECT_NEAR(m_chain->m_joint.z, -0.411438f, 1e-6f);
    RenderControlsFrame();
    ASSERT_EQ(m_presenter.FrameCount(), 1);
    SaveFrame("first_solved_frame");

    const ScreenPoint joint = ProjectNow(D3DXVECTOR3(0.911438f, 0.0f, -0.411438f));
    const ScreenPoint end = ProjectNow(D3DXVECTOR3(0.5f, 0.0f, 0.5f));
    // The joint comes nearer the camera and projects just past the right edge: the left part of its
    // sphere (about 29 pixels in radius there) shows at the edge, above and below the centre row.
    EXPECT_GT(joint.x, 1023.0f);
    EXPECT_LT(joint.x - 29.0f, 1020.0f);
    EXPECT_GT(CountNear(1018.0f, joint.y - 10.0f, 5, kWhite), 0);
    EXPECT_GT(CountNear(1018.0f, joint.y + 10.0f, 5, kWhite), 0);
    // The end sphere sits on the target sphere; the second link runs from there to the right.
    EXPECT_GT(CountNear(end.x, end.y - 12.0f, 8, kWhite), 0);
    EXPECT_GT(CountNear(end.x, end.y + 12.0f, 8, kWhite), 0);
    EXPECT_GT(CountNear(end.x + 100.0f, end.y, 1, kWhite), 0);
}

// After a solve toward a target out of reach only the start and target spheres remain and no link
// is drawn: the X axis shows red again where the first link lay.
TEST_F(Engine, AnUnreachableSolveLeavesOnlyTheStartAndTargetSpheres)
{
    StartLikeTheApplication();
    m_chain->m_target = D3DXVECTOR3(0.6f, 0.3f, 2.5f);
    Solve();
    ASSERT_TRUE(std::isnan(m_chain->m_joint.x));
    ASSERT_TRUE(std::isnan(m_chain->m_end.x));
    RenderControlsFrame();
    ASSERT_EQ(m_presenter.FrameCount(), 1);
    SaveFrame("unreachable_solve_frame");

    const ScreenPoint start = ProjectNow(m_chain->m_start);
    const ScreenPoint target = ProjectNow(m_chain->m_target);
    const ScreenPoint xEnd = ProjectNow(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    EXPECT_GT(CountNear(start.x, start.y - 12.0f, 8, kWhite), 0);
    EXPECT_GT(CountNear(target.x, target.y - 5.0f, 6, kWhite), 0);
    EXPECT_GT(CountNear(target.x, target.y + 5.0f, 6, kWhite), 0);
    // No white on the centre row beyond the start sphere: the red axis shows up to its end.
    for (float x = start.x + 40.0f; x < xEnd.x - 2.0f; x += 10.0f)
    {
        EXPECT_EQ(CountNear(x, start.y, 1, kWhite), 0) << x;
        EXPECT_GT(CountNear(x, start.y, 1, kRed), 0) << x;
    }
    // Nothing white between the two spheres.
    EXPECT_EQ(CountNear(0.5f * (start.x + target.x), 0.5f * (start.y + target.y), 4, kWhite), 0);
    // Below the text only the start sphere and the target sphere are white.
    int white = 0;
    for (int y = 240; y < 768; ++y)
    {
        for (int x = 0; x < 1024; ++x)
        {
            if (Pixel(x, y) == kWhite)
            {
                const bool nearStart = std::abs(x - start.x) < 30.0f && std::abs(y - start.y) < 30.0f;
                const bool nearTarget = std::abs(x - target.x) < 20.0f && std::abs(y - target.y) < 20.0f;
                white += nearStart || nearTarget ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(white, 0);
}

// ---------------------------------------------------------------------------------------------
// The text queue

TEST_F(Engine, QueuedTextIsDrawnNewestFirstAndTheQueueEmptied)
{
    StartLikeTheApplication();
    const D3DXCOLOR white(255.0f, 255.0f, 255.0f, 255.0f);
    m_engine->AddText("first", "Arial", 0, white);
    m_engine->AddText("second", "Arial", 0, white);
    EXPECT_EQ(m_engine->m_fontManager->m_textPackets.size(), 2u);
    EXPECT_EQ(TextsDrawn([this] { m_engine->RenderFrame(); }),
              (std::vector<std::string>{"ID3DXFont::DrawTextA second", "ID3DXFont::DrawTextA first"}));
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
    // An empty queue draws nothing.
    EXPECT_TRUE(TextsDrawn([this] { m_engine->FlushText(); }).empty());
}

TEST_F(Engine, AddTextBuildsAMeasuredPacketForTheFiledFont)
{
    StartLikeTheApplication();
    m_engine->AddText(cApplication::kControlsText, "Arial", DT_RIGHT, D3DXCOLOR(0.5f, 0.0f, 1.0f, 1.0f));
    ASSERT_EQ(m_engine->m_fontManager->m_textPackets.size(), 1u);
    const cTextPacket* packet = m_engine->m_fontManager->m_textPackets.back();
    EXPECT_EQ(packet->m_font, m_engine->m_fontManager->GetFont("Arial"));
    EXPECT_EQ(packet->m_text, cApplication::kControlsText);
    EXPECT_EQ(packet->m_flags, static_cast<DWORD>(DT_RIGHT));
    EXPECT_EQ(packet->m_color.r, 0.5f);
    EXPECT_EQ(packet->m_rect.left, 0);
    EXPECT_EQ(packet->m_rect.top, 0);
    EXPECT_GT(packet->m_rect.right, 0);
    EXPECT_GT(packet->m_rect.bottom, 0);
}

// A packet whose drawing fails is traced (at the drawing call's line) and freed all the same.
TEST_F(Engine, APacketThatFailsToDrawIsTracedAndStillFreed)
{
    StartLikeTheApplication();
    DebugOutputCapture debug;
    faults::FailCall("ID3DXFont::DrawTextA", D3DERR_INVALIDCALL, 1, 1); // the measuring call works
    RenderControlsFrame();
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
    EXPECT_EQ(m_presenter.FrameCount(), 1);
    const std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), 1u) << debug.Text();
    const test_support::TracedCall& traced = test_support::traced_calls::kDrawTextPacket;
    EXPECT_TRUE(
        test_support::IsTraceLine(lines[0], traced.file, traced.line, traced.text, "D3DERR_INVALIDCALL (0x8876086c)"));
    // The next frame draws its text again.
    EXPECT_EQ(TextsDrawn([this] { RenderControlsFrame(); }).size(), 2u); // measured, then drawn
}

// A face name without a font gives a packet that could never be drawn; it is not kept.
TEST_F(Engine, TextForAFaceWithoutFontIsNotQueued)
{
    StartLikeTheApplication();
    m_engine->AddText("text", "arial", 0, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
}

// Three frames with a lost device: a 20 ms sleep each, nothing drawn or presented, one more packet
// each; the next frame draws all four, newest first, and empties the queue.
TEST_F(Engine, ALostDeviceSkipsFramesAndKeepsTheirText)
{
    StartLikeTheApplication();
    TestClock clock;
    const harness::InstalledClock installed(&clock);
    const D3DXCOLOR white(255.0f, 255.0f, 255.0f, 255.0f);
    faults::SetCooperativeLevel(D3DERR_DEVICELOST, 3);
    for (int frame = 1; frame <= 3; ++frame)
    {
        m_engine->AddText("packet " + std::to_string(frame), "Arial", 0, white);
        const std::vector<std::string> calls = Journaled([this] { m_engine->RenderFrame(); }, kFrameCalls);
        EXPECT_EQ(calls, (std::vector<std::string>{"IDirect3DDevice9::TestCooperativeLevel"})) << frame;
        EXPECT_EQ(m_engine->m_fontManager->m_textPackets.size(), static_cast<size_t>(frame));
    }
    EXPECT_EQ(clock.sleeps, (std::vector<DWORD>{20, 20, 20}));
    EXPECT_EQ(m_presenter.FrameCount(), 0);

    m_engine->AddText("packet 4", "Arial", 0, white);
    EXPECT_EQ(m_engine->m_fontManager->m_textPackets.size(), 4u);
    EXPECT_EQ(TextsDrawn([this] { m_engine->RenderFrame(); }),
              (std::vector<std::string>{"ID3DXFont::DrawTextA packet 4", "ID3DXFont::DrawTextA packet 3",
                                        "ID3DXFont::DrawTextA packet 2", "ID3DXFont::DrawTextA packet 1"}));
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
    EXPECT_EQ(m_presenter.FrameCount(), 1);
    EXPECT_EQ(clock.sleeps.size(), 3u);
}

// A device that is not reset is reset, and the frame drawn at once.
TEST_F(Engine, ADeviceNotResetIsResetAndTheFrameDrawn)
{
    StartLikeTheApplication();
    TestClock clock;
    const harness::InstalledClock installed(&clock);
    faults::SetCooperativeLevel(D3DERR_DEVICENOTRESET, 1);
    RenderControlsFrame();
    EXPECT_EQ(faults::CallCount("IDirect3DDevice9::Reset"), 1);
    EXPECT_EQ(m_presenter.FrameCount(), 1);
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(Engine, AnInternalDriverErrorSkipsTheFrameWithoutSleeping)
{
    StartLikeTheApplication();
    TestClock clock;
    const harness::InstalledClock installed(&clock);
    faults::SetCooperativeLevel(D3DERR_DRIVERINTERNALERROR, 2);
    RenderControlsFrame();
    RenderControlsFrame();
    EXPECT_EQ(m_presenter.FrameCount(), 0);
    EXPECT_EQ(m_engine->m_fontManager->m_textPackets.size(), 2u);
    EXPECT_TRUE(clock.sleeps.empty());
    RenderControlsFrame();
    EXPECT_EQ(m_presenter.FrameCount(), 1);
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
}

// ---------------------------------------------------------------------------------------------
// Without Direct3D or without a device: start-up goes on, frames draw nothing, nothing crashes

TEST_F(Engine, WithoutDirect3DNothingIsDrawnAndNothingCrashes)
{
    faults::FailAlways("Direct3DCreate9", E_FAIL);
    DebugOutputCapture debug;
    StartLikeTheApplication();
    EXPECT_EQ(m_engine->m_renderer->m_D3DDevice, nullptr);
    EXPECT_EQ(m_engine->m_fontManager->m_D3DDevice, nullptr);
    EXPECT_TRUE(m_engine->m_fontManager->m_fonts.empty());
    EXPECT_EQ(m_chain->m_device, nullptr);
    EXPECT_EQ(m_chain->m_sphereMesh, nullptr);
    for (int frame = 0; frame < 3; ++frame)
    {
        RenderControlsFrame();
    }
    EXPECT_EQ(m_presenter.FrameCount(), 0);
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty()); // nothing piles up
    m_chain->Draw();
}

TEST_F(Engine, WithoutDeviceNothingIsDrawnAndNothingCrashes)
{
    faults::FailAlways("IDirect3D9::CreateDevice", D3DERR_NOTAVAILABLE);
    DebugOutputCapture debug;
    StartLikeTheApplication();
    EXPECT_NE(m_engine->m_renderer->m_D3DObject, nullptr);
    EXPECT_EQ(m_engine->m_renderer->m_D3DDevice, nullptr);
    EXPECT_EQ(m_chain->m_sphereMesh, nullptr);
    faults::StartJournal();
    RenderControlsFrame();
    RenderControlsFrame();
    faults::StopJournal();
    EXPECT_EQ(m_presenter.FrameCount(), 0);
    EXPECT_EQ(faults::CallCount("IDirect3DDevice9::TestCooperativeLevel"), 0);
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
    // Two traces: the device and the font that could not be made.
    EXPECT_EQ(debug.Lines().size(), 2u) << debug.Text();
}

// ---------------------------------------------------------------------------------------------
// Teardown

// In the program's order, the engine first and the chain after: every Direct3D and D3DX object
// is released exactly once. With one reference of the test's own on each, each count reaches
// zero only when the test lets go.
TEST_F(Engine, TeardownReleasesEveryObjectOnce)
{
    StartLikeTheApplication();
    RenderControlsFrame();
    IDirect3D9* object = m_engine->m_renderer->m_D3DObject;
    IDirect3DDevice9* device = m_engine->m_renderer->m_D3DDevice;
    ID3DXLine* line = m_engine->m_renderer->m_D3DLine;
    ID3DXFont* font = m_engine->m_fontManager->GetFont("Arial");
    ID3DXMesh* mesh = m_chain->m_sphereMesh;
    ASSERT_NE(object, nullptr);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(mesh, nullptr);
    for (IUnknown* unknown : std::vector<IUnknown*>{object, device, line, font, mesh})
    {
        unknown->AddRef();
    }
    // A packet still queued goes with the font manager (the sanitizer build checks it is freed).
    m_engine->AddText(cApplication::kControlsText, "Arial", 0, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));

    delete m_engine;
    m_engine = nullptr;
    delete m_chain;
    m_chain = nullptr;

    EXPECT_EQ(mesh->Release(), 0u);
    EXPECT_EQ(font->Release(), 0u);
    EXPECT_EQ(line->Release(), 0u);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(object->Release(), 0u);
}
} // namespace
