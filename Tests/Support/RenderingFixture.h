// Shared pieces of the rendering tests: the debugger output and Sleep observed, the engine
// started on the software device with a headless presenter, the camera and the first chain as
// the application sets them up, and the projection of world points onto the back buffer.
#pragma once

#include "cChain.h"
#include "cEngine.h"

#include "Installed.h"

#include "portable/fault_injection_control.h"
#include "portable/headless_presenter.h"
#include "portable/win32_debug.h"
#include "portable/win32_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_support
{
// Collects every string written to the debugger output stream while it lives.
class DebugOutputCapture
{
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    const std::string& Text() const { return m_text; }
    // The text cut at each line feed; a last piece without one is kept as a line.
    std::vector<std::string> Lines() const;
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};

// Whether one line of debugger output is the trace of a failed call: "<file>(<line>): <message>
// hr=<hrText>", the file ending with _fileSuffix, hrText such as "D3DERR_INVALIDCALL (0x8876086c)".
::testing::AssertionResult IsTraceLine(const std::string& _line, const std::string& _fileSuffix, int _lineNumber,
                                       const std::string& _message, const std::string& _hrText);

// Line _lineNumber (from 1) of a file of the source tree, given relative to its root; empty when
// there is no such line.
std::string SourceLine(const std::string& _relativePath, int _lineNumber);

// Whether line _lineNumber of that source file holds a call traced on its own line: "if (FAILED(hr = ",
// then the text _call, then "DXTrace(__FILE__, __LINE__, hr, \"<_message>\", FALSE);", in that order.
::testing::AssertionResult IsTracedCallLine(const std::string& _relativePath, int _lineNumber, const std::string& _call,
                                            const std::string& _message);

// Where a world point lands in the 1024 by 768 back buffer, through a view and a projection.
struct ScreenPoint
{
    float x;
    float y;
};
ScreenPoint Project(const D3DXVECTOR3& _point, const D3DXMATRIX& _view, const D3DXMATRIX& _projection);

// The engine, started on the software device with a headless presenter installed, and faults
// reset before and after. StartEngine lets a test set faults before the start-up it wants them
// in. Teardown runs in the program's order: the engine, then the chain.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // cEngine::Initialize with a fake window, the camera placed on its start-up orbit
    // (harness::StartEngine); fails the test when Initialize fails.
    void StartEngine();
    // A chain of lengths 1 and 1 (or those given) in place of the last, the engine referring to it.
    void CreateChain(float _length1 = 1.0f, float _length2 = 1.0f);
    // StartEngine and CreateChain, as the application's start-up does.
    void StartLikeTheApplication();

    // Queues the controls text and renders one frame, as one frame update does.
    void RenderControlsFrame();

    // The pixel of the last presented frame; 0 when nothing was presented.
    uint32_t Pixel(int _x, int _y) const;
    // Pixels of the last frame within the square of half-size _radius around (x, y) that hold
    // exactly _color.
    int CountNear(float _x, float _y, int _radius, uint32_t _color) const;
    int CountNear(const ScreenPoint& _point, int _radius, uint32_t _color) const
    {
        return CountNear(_point.x, _point.y, _radius, _color);
    }
    // Where a world point lands with the renderer's current view and projection.
    ScreenPoint ProjectNow(const D3DXVECTOR3& _point) const;
    // Writes the last frame to the tests' output directory and returns its path.
    std::string SaveFrame(const std::string& _name) const;

    cEngine* m_engine = nullptr;
    cChain* m_chain = nullptr;
    portable::HeadlessPresenter m_presenter;
    harness::InstalledPresenter m_presenterInstalled{&m_presenter};
};
} // namespace test_support
