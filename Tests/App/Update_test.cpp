// The frame update in-process: start-up state, camera and chain keys, the Enter edge, the timed
// solve on the debug console, the console commands and the frame without a chain.
#include "InProcessApp.h"

#include "CaptureStdout.h"
#include "ProgramRun.h"

#include "portable/script_vocabulary.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace app_test
{
namespace
{
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

uint32_t BitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void ExpectVector(const D3DXVECTOR3& actual, float x, float y, float z, const char* what)
{
    EXPECT_EQ(actual.x, x) << what << ".x";
    EXPECT_EQ(actual.y, y) << what << ".y";
    EXPECT_EQ(actual.z, z) << what << ".z";
}

// The eye on the orbit the values describe, looking at the origin: at the orbit's height, at its
// radius from the Y axis, in the direction of its angle (about the Y axis, from +X toward +Z), and
// the look vector the way back to the origin.
void ExpectCameraPlacedFromOrbit(const cApplication& app, const cCamera& camera)
{
    const D3DXVECTOR3& eye = camera.m_position;
    EXPECT_EQ(eye.y, app.m_cameraHeight) << "eye height";
    const double radius = app.m_cameraRadius;
    EXPECT_NEAR(std::hypot(eye.x, eye.z), radius, 1e-6 * radius) << "eye distance from the Y axis";
    const double turn = std::remainder(std::atan2(eye.z, eye.x) - app.m_cameraAngle, 2.0 * M_PI);
    EXPECT_NEAR(turn, 0.0, 1e-6) << "eye direction";
    ExpectVector(camera.m_look, -eye.x, -eye.y, -eye.z, "look");
}

using StartUp = InProcessApp;

TEST_F(StartUp, LeavesTheWindowEngineCameraKeysAndFirstChainInPlace)
{
    EXPECT_EQ(m_app->m_className, "Test");
    EXPECT_EQ(m_app->m_hInstance, GetModuleHandleA(nullptr));
    ASSERT_NE(m_app->m_hWnd, nullptr);
    EXPECT_FALSE(m_app->m_consoleOpen);
    EXPECT_FALSE(m_app->m_algorithmTimer.m_started);
    EXPECT_FALSE(m_app->m_frameTimer.m_started);

    EXPECT_EQ(m_app->m_cameraRadius, 2.0f);
    EXPECT_EQ(BitsOf(m_app->m_cameraAngle), 0xBFC90FDBu);
    EXPECT_EQ(m_app->m_cameraHeight, 0.0f);

    // About (-8.7e-8, 0, -2), looking back at the origin.
    const cCamera& camera = *m_engine->m_camera;
    ExpectCameraPlacedFromOrbit(*m_app, camera);
    EXPECT_LT(camera.m_position.x, 0.0f);
    EXPECT_NEAR(camera.m_position.x, -8.7e-8f, 1e-9f);
    EXPECT_EQ(camera.m_position.z, -2.0f);

    for (unsigned int key = 0; key < cInput::kKeyCount; ++key)
    {
        ASSERT_EQ(m_input->m_current[key], 0) << key;
        ASSERT_EQ(m_input->m_previous[key], 0) << key;
    }

    ASSERT_NE(m_app->m_chain, nullptr);
    EXPECT_EQ(m_engine->m_chain, m_app->m_chain);
    EXPECT_EQ(m_app->m_chain->m_link1.m_length, 1.0f);
    EXPECT_EQ(m_app->m_chain->m_link2.m_length, 1.0f);
    ExpectVector(m_app->m_chain->m_start, 0.0f, 0.0f, 0.0f, "start");
    ExpectVector(m_app->m_chain->m_joint, 1.0f, 0.0f, 0.0f, "joint");
    ExpectVector(m_app->m_chain->m_end, 2.0f, 0.0f, 0.0f, "end");
    ExpectVector(m_app->m_chain->m_target, 0.5f, 0.0f, 0.5f, "target");
}

TEST_F(StartUp, MakesOneFixedSizeWindowOfClassTestWithMenu101AndShowsIt)
{
    ASSERT_EQ(m_backend.m_windows.size(), 1u);
    const portable::WindowInfo& window = m_backend.m_windows[0];
    EXPECT_EQ(window.window, m_app->m_hWnd);
    EXPECT_EQ(window.className, "Test");
    EXPECT_EQ(window.title, program_start::kWindowTitle);
    EXPECT_EQ(window.style, 0x00CA0000u) << "caption, system menu, minimise box: no resizing, no maximising";
    EXPECT_EQ(window.exStyle, 0u);
    EXPECT_EQ(window.width, 1024);
    EXPECT_EQ(window.height, 768);
    ASSERT_NE(window.menu, nullptr);
    EXPECT_EQ(window.menu->id, 101);
    EXPECT_TRUE(IsWindowVisible(m_app->m_hWnd));
    EXPECT_TRUE(m_backend.m_boxes.empty());
}

TEST_F(StartUp, NoKeyCountsAsHeldOrPressedInTheFirstFrame)
{
    test_support::CaptureStdout capture;
    Frames(1);
    EXPECT_EQ(capture.Take(), "") << "no solve in the first frame";
    EXPECT_EQ(m_app->m_cameraRadius, 2.0f);
    ExpectVector(m_app->m_chain->m_start, 0.0f, 0.0f, 0.0f, "start");
}

// ---- camera keys ---------------------------------------------------------------------------

struct CameraCase
{
    const char* name;
    std::vector<WPARAM> held;
    float startRadius;
    int frames;
    // Expected radius, angle and height after each frame, from the start values below.
    float (*radiusAfter)(float radius, int frame);
    float angleStep;  // added per frame
    float heightStep; // added per frame
};

void PrintTo(const CameraCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

float Floor2(float, int)
{
    return 2.0f;
}
float Minus005Floored(float radius, int)
{
    const float next = radius - 0.05f;
    return next > 2.0f ? next : 2.0f;
}
float Plus005(float radius, int)
{
    return radius + 0.05f;
}
float Same(float radius, int)
{
    return radius;
}
float FloorThenPlus005(float radius, int)
{
    const float next = radius - 0.05f;
    return (next > 2.0f ? next : 2.0f) + 0.05f;
}

const CameraCase kCameraCases[] = {
    // 2.03 - 0.05 = 1.98 lies below the floor: the radius stops at 2 and stays there.
    {"WFromJustAboveTheFloorClampsTo2", {'W'}, 2.03f, 4, Floor2, 0.0f, 0.0f},
    {"WAboveTheFloorStepsCloser", {'W'}, 3.0f, 5, Minus005Floored, 0.0f, 0.0f},
    {"SHasNoUpperBound", {'S'}, 2.0f, 40, Plus005, 0.0f, 0.0f},
    // At the floor W is clamped first and S then adds its step: the radius rises 0.05 a frame.
    {"WAndSAtTheFloorRise005AFrame", {'W', 'S'}, 2.0f, 6, FloorThenPlus005, 0.0f, 0.0f},
    {"ARotatesLeft", {'A'}, 2.0f, 10, Same, -0.01f, 0.0f},
    {"DRotatesRight", {'D'}, 2.0f, 10, Same, +0.01f, 0.0f},
    {"RMovesUp", {'R'}, 2.0f, 10, Same, 0.0f, +0.05f},
    {"FMovesDownBelowTheXZPlane", {'F'}, 2.0f, 10, Same, 0.0f, -0.05f},
};

class CameraKeys : public InProcessApp, public ::testing::WithParamInterface<CameraCase>
{
};

TEST_P(CameraKeys, StepEveryFrameInSinglePrecisionAndPlaceTheEye)
{
    const CameraCase& testCase = GetParam();
    m_app->m_cameraRadius = testCase.startRadius;
    for (WPARAM key : testCase.held)
    {
        m_input->KeyDown(key);
    }
    float radius = testCase.startRadius;
    float angle = m_app->m_cameraAngle;
    float height = m_app->m_cameraHeight;
    for (int frame = 0; frame < testCase.frames; ++frame)
    {
        Frames(1);
        radius = testCase.radiusAfter(radius, frame);
        angle = angle + testCase.angleStep;
        height = height + testCase.heightStep;
        ASSERT_EQ(m_app->m_cameraRadius, radius) << "frame " << frame;
        ASSERT_EQ(m_app->m_cameraAngle, angle) << "frame " << frame;
        ASSERT_EQ(m_app->m_cameraHeight, height) << "frame " << frame;
        ExpectCameraPlacedFromOrbit(*m_app, *m_engine->m_camera);
    }
}

INSTANTIATE_TEST_SUITE_P(Update, CameraKeys, ::testing::ValuesIn(kCameraCases),
                         [](const ::testing::TestParamInfo<CameraCase>& info) { return info.param.name; });

using Camera = InProcessApp;

TEST_F(Camera, OppositeKeysTogetherCancelAboveTheFloor)
{
    m_app->m_cameraRadius = 5.0f;
    for (WPARAM key : {WPARAM('W'), WPARAM('S'), WPARAM('A'), WPARAM('D'), WPARAM('R'), WPARAM('F')})
    {
        m_input->KeyDown(key);
    }
    const float angle = m_app->m_cameraAngle;
    Frames(3);
    EXPECT_NEAR(m_app->m_cameraRadius, 5.0f, 1e-5f);
    EXPECT_NEAR(m_app->m_cameraAngle, angle, 1e-5f);
    EXPECT_NEAR(m_app->m_cameraHeight, 0.0f, 1e-5f);
}

// ---- chain keys ----------------------------------------------------------------------------

struct PointCase
{
    const char* name;
    WPARAM key;
    bool target; // the target, else the start point
    int axis;    // 0 x, 1 y, 2 z
    float step;
};

void PrintTo(const PointCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

const PointCase kPointCases[] = {
    {"YStartPlusZ", 'Y', false, 2, +0.005f},           {"HStartMinusZ", 'H', false, 2, -0.005f},
    {"JStartPlusX", 'J', false, 0, +0.005f},           {"GStartMinusX", 'G', false, 0, -0.005f},
    {"IStartPlusY", 'I', false, 1, +0.005f},           {"KStartMinusY", 'K', false, 1, -0.005f},
    {"Pad8TargetPlusZ", VK_NUMPAD8, true, 2, +0.005f}, {"Pad2TargetMinusZ", VK_NUMPAD2, true, 2, -0.005f},
    {"Pad6TargetPlusX", VK_NUMPAD6, true, 0, +0.005f}, {"Pad4TargetMinusX", VK_NUMPAD4, true, 0, -0.005f},
    {"Pad7TargetPlusY", VK_NUMPAD7, true, 1, +0.005f}, {"Pad1TargetMinusY", VK_NUMPAD1, true, 1, -0.005f},
};

float& Coordinate(D3DXVECTOR3& point, int axis)
{
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

class ChainKeys : public InProcessApp, public ::testing::WithParamInterface<PointCase>
{
};

TEST_P(ChainKeys, MoveOneCoordinateByTheStepEveryFrameWithoutSolving)
{
    const PointCase& testCase = GetParam();
    D3DXVECTOR3 start = m_app->m_chain->m_start;
    D3DXVECTOR3 target = m_app->m_chain->m_target;
    test_support::CaptureStdout capture;
    m_input->KeyDown(testCase.key);
    for (int frame = 0; frame < 20; ++frame)
    {
        Frames(1);
        float& moved = Coordinate(testCase.target ? target : start, testCase.axis);
        moved = moved + testCase.step;
        ExpectVector(m_app->m_chain->m_start, start.x, start.y, start.z, "start");
        ExpectVector(m_app->m_chain->m_target, target.x, target.y, target.z, "target");
    }
    EXPECT_EQ(capture.Take(), "") << "moving does not solve";
    ExpectVector(m_app->m_chain->m_joint, 1.0f, 0.0f, 0.0f, "joint");
    ExpectVector(m_app->m_chain->m_end, 2.0f, 0.0f, 0.0f, "end");
}

INSTANTIATE_TEST_SUITE_P(Update, ChainKeys, ::testing::ValuesIn(kPointCases),
                         [](const ::testing::TestParamInfo<PointCase>& info) { return info.param.name; });

// ---- Enter, the solve and the debug console --------------------------------------------------

using Solve = InProcessApp;

TEST_F(Solve, HeldEnterWithAutoRepeatSolvesOnceAndANewPressSolvesAgain)
{
    test_support::CaptureStdout capture;
    m_input->KeyDown(VK_RETURN);
    for (int frame = 0; frame < 10; ++frame)
    {
        Frames(1);
        m_input->KeyDown(VK_RETURN); // auto-repeat
    }
    Frames(1);
    std::string output = capture.Take();
    EXPECT_EQ(CountOf(output, "First rotation angle onto XZ plane: "), 1) << output;

    test_support::CaptureStdout second;
    m_input->KeyUp(VK_RETURN);
    Frames(1);
    m_input->KeyDown(VK_RETURN);
    Frames(3);
    m_input->KeyUp(VK_RETURN);
    Frames(1);
    // Nothing moved in between: the new press solves again all the same.
    output = second.Take();
    EXPECT_EQ(CountOf(output, "First rotation angle onto XZ plane: "), 1) << output;
}

TEST_F(Solve, WithTheConsoleClosedTracesButPrintsNoTime)
{
    test_support::CaptureStdout capture;
    m_input->KeyDown(VK_RETURN);
    Frames(1);
    const std::string output = capture.Take();
    EXPECT_EQ(test_support::SplitLines(output).size(), 6u) << output;
    EXPECT_THAT(output, Not(HasSubstr("Algorithm Time")));
    EXPECT_FALSE(m_app->m_algorithmTimer.m_started) << "the solve is not timed";
    // The first chain reaches (0.5, 0, 0.5): the end lies on the target.
    EXPECT_NEAR(m_app->m_chain->m_end.x, 0.5f, 1e-5f);
    EXPECT_NEAR(m_app->m_chain->m_end.z, 0.5f, 1e-5f);
}

TEST_F(Solve, WithTheConsoleOpenTracesThenPrintsTheTimeAndABlankLine)
{
    ASSERT_TRUE(m_app->OpenDebugConsole());
    m_input->KeyDown(VK_RETURN);
    Frames(1);
    const std::string text = m_backend.ConsoleText(0);
    const std::vector<std::string> lines = test_support::SplitLines(text);
    ASSERT_EQ(lines.size(), 8u) << text;
    EXPECT_THAT(lines[0], MatchesRegex("First rotation angle onto XZ plane: -?[0-9]+\\.[0-9]{6}"));
    EXPECT_THAT(lines[1], MatchesRegex("Rotation of first link along Y axis: -?[0-9]+\\.[0-9]{6}"));
    EXPECT_THAT(lines[2], MatchesRegex("Rotation of second link from first along Y axis: -?[0-9]+\\.[0-9]{6}"));
    EXPECT_EQ(lines[3], "Position of Link 1 Start: (0.000000, 0.000000, 0.000000)");
    EXPECT_THAT(lines[4], HasSubstr("Position of Link 1 End and Link 2 Start: ("));
    EXPECT_THAT(lines[5],
                MatchesRegex("Position of Link 2 End: \\(0\\.5000[0-9]{2}, -?0\\.0000[0-9]{2}, 0\\.5000[0-9]{2}\\)"));
    // The stepping clock moves 1 ms between the timer's start and its reading.
    EXPECT_EQ(lines[6], "Quorvane Algorithm Time: 1 milliseconds");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

TEST_F(Solve, MovedPointsShowInTheNextSolvesTrace)
{
    ASSERT_TRUE(m_app->OpenDebugConsole());
    m_input->KeyDown('J');        // start +X
    m_input->KeyDown(VK_NUMPAD8); // target +Z
    Frames(100);
    m_input->KeyUp('J');
    m_input->KeyUp(VK_NUMPAD8);
    m_input->KeyDown(VK_RETURN);
    Frames(1);
    const std::string text = m_backend.ConsoleText(0);
    float x = 0.0f, z = 0.5f;
    for (int i = 0; i < 100; ++i)
    {
        x = x + 0.005f;
        z = z + 0.005f;
    }
    char expectedStart[128];
    std::snprintf(expectedStart, sizeof(expectedStart), "Position of Link 1 Start: (%f, 0.000000, 0.000000)", x);
    EXPECT_THAT(text, HasSubstr(expectedStart)) << text;
    EXPECT_NEAR(m_app->m_chain->m_end.z, z, 1e-4f) << "the end reaches the moved target";
    EXPECT_NEAR(m_app->m_chain->m_target.z, z, 1e-5f);
}

using Console = InProcessApp;

TEST_F(Console, OpensOnceClosesOnceAndTitlesItself)
{
    EXPECT_TRUE(m_app->OpenDebugConsole());
    EXPECT_TRUE(m_app->m_consoleOpen);
    EXPECT_FALSE(m_app->OpenDebugConsole()) << "a second open does nothing";
    EXPECT_EQ(m_backend.m_consoles.size(), 1u);
    ASSERT_EQ(m_backend.m_consoleTitles.size(), 1u);
    EXPECT_EQ(m_backend.m_consoleTitles[0], "Quorvane Debug Console");

    EXPECT_TRUE(m_app->CloseDebugConsole());
    EXPECT_FALSE(m_app->m_consoleOpen);
    EXPECT_FALSE(m_app->CloseDebugConsole()) << "a second close does nothing";
    EXPECT_FALSE(m_app->m_consoleOpen);
    EXPECT_EQ(m_backend.m_consolesClosed, 1);
}

TEST_F(Console, TraceWhileClosedIsLostAndAReopenedConsoleShowsTheNextSolve)
{
    ASSERT_TRUE(m_app->OpenDebugConsole());
    ASSERT_TRUE(m_app->CloseDebugConsole());
    m_input->KeyDown(VK_RETURN);
    Frames(1);
    m_input->KeyUp(VK_RETURN);
    Frames(1);
    EXPECT_EQ(m_backend.ConsoleText(0), "") << "printed after the close: lost";

    ASSERT_TRUE(m_app->OpenDebugConsole());
    m_input->KeyDown(VK_RETURN);
    Frames(1);
    const std::string text = m_backend.ConsoleText(1);
    EXPECT_EQ(CountOf(text, "First rotation angle onto XZ plane: "), 1) << text;
    EXPECT_EQ(CountOf(text, "Quorvane Algorithm Time: "), 1) << text;
}

TEST_F(Console, ManyOpensAndClosesLeaveNoDescriptorBehind)
{
    // Every open binds standard output anew; the intermediate stream must not pile up.
    const int before = ::dup(0);
    ::close(before);
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE(m_app->OpenDebugConsole());
        ASSERT_TRUE(m_app->CloseDebugConsole());
    }
    const int after = ::dup(0);
    ::close(after);
    EXPECT_LE(after, before + 1);
}

// ---- no chain ------------------------------------------------------------------------------

using NoChain = InProcessApp;

TEST_F(NoChain, FramesRunAndKeysActOnTheCameraOnly)
{
    delete m_app->m_chain;
    m_app->m_chain = nullptr;
    m_engine->m_chain = nullptr;
    ASSERT_TRUE(m_app->OpenDebugConsole());
    m_input->KeyDown(VK_RETURN);
    m_input->KeyDown('J');
    m_input->KeyDown('S');
    Frames(3);
    EXPECT_EQ(m_app->m_cameraRadius, 2.0f + 0.05f + 0.05f + 0.05f);
    EXPECT_EQ(m_backend.ConsoleText(0), "") << "nothing to solve, nothing to time";
    SendMessageA(m_app->m_hWnd, WM_COMMAND, 40003, 0);
    EXPECT_FALSE(m_app->m_consoleOpen);
}
} // namespace
} // namespace app_test

// ---- frame pacing --------------------------------------------------------------------------

namespace app_test
{
namespace
{
// A few readings before the clock wraps; every reading 1 ms on.
constexpr DWORD kJustBeforeTheWrap = 0xFFFFFFF0u;

using Pacing = InProcessApp;

TEST_F(Pacing, AFrameSpinsUntil17MillisecondsHavePassedAlsoAcrossTheClocksWrap)
{
    m_clock.now = kJustBeforeTheWrap;
    m_clock.readings = 0;
    const DWORD before = m_clock.now;
    Frames(1);
    // The start reading, then readings until the 17th millisecond after it.
    EXPECT_EQ(m_clock.readings, 18);
    EXPECT_EQ(static_cast<DWORD>(m_clock.now - before), 18u);
}

TEST_F(Pacing, AFrameThatTookLongerDoesNotWaitAndTheNextIsNotShortened)
{
    m_clock.now = kJustBeforeTheWrap;
    m_clock.readings = 0;
    // The first reading after the start lies 40 ms on: the wait ends at once.
    m_clock.JumpOnReading(2, 40);
    Frames(1);
    EXPECT_EQ(m_clock.readings, 2) << "start, then one test that finds 40 ms gone";
    m_clock.readings = 0;
    Frames(1);
    EXPECT_EQ(m_clock.readings, 18) << "the next frame waits its full 17 ms";
}

// ---- the controls text ---------------------------------------------------------------------

// Everything a key can change: the orbit, the chain's start point and target, and (by a solve)
// its joint.
std::vector<float> KeyEffects(const cApplication& app)
{
    const cChain& chain = *app.m_chain;
    return {app.m_cameraRadius, app.m_cameraAngle, app.m_cameraHeight, chain.m_start.x,
            chain.m_start.y,    chain.m_start.z,   chain.m_target.x,   chain.m_target.y,
            chain.m_target.z,   chain.m_joint.x,   chain.m_joint.y,    chain.m_joint.z};
}

using Controls = InProcessApp;

// The list over the scene tells the truth: every key it names in brackets acts when pressed for
// one frame (it moves the camera, the start point or the target, or solves), none is named twice,
// and they are the nineteen keys that act. After the first line each line is indented by eight
// tabs, which reach the text drawing as they are; no line break closes the text.
TEST_F(Controls, EveryKeyTheTextNamesActs)
{
    const std::string text = cApplication::kControlsText;
    std::vector<std::string> names;
    for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1))
    {
        names.push_back(text.substr(open + 1, text.find(']', open) - open - 1));
    }
    EXPECT_EQ(names.size(), 19u);

    m_app->m_cameraRadius = 3.0f;      // above the floor, so that W moves the camera too
    test_support::CaptureStdout quiet; // the solver's trace
    std::set<WPARAM> keys;
    for (const std::string& name : names) // Enter comes last: it solves toward the moved target
    {
        SCOPED_TRACE(name);
        // The names are the script's key names (case aside): ENTER, NumPad8, W.
        const WPARAM key = portable::script::KeyNamed(name);
        ASSERT_NE(key, 0u) << "not a key";
        EXPECT_TRUE(keys.insert(key).second) << "named twice";
        const std::vector<float> before = KeyEffects(*m_app);
        m_input->KeyDown(key);
        Frames(1);
        m_input->KeyUp(key);
        Frames(1);
        EXPECT_NE(KeyEffects(*m_app), before) << "pressing it changed nothing";
    }

    size_t lines = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', end + 1))
    {
        ++lines;
        EXPECT_EQ(text.compare(end + 1, 8, "\t\t\t\t\t\t\t\t"), 0) << "line " << lines + 1;
        EXPECT_NE(text[end + 9], '\t') << "line " << lines + 1;
    }
    EXPECT_EQ(lines, 11u);
    EXPECT_NE(text.back(), '\n');
}
} // namespace
} // namespace app_test
