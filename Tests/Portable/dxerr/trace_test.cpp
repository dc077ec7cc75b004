// DXTrace's line on the debugger output stream and the error names behind it.
#include "portable/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Collects the pieces written to the debugger output stream while it lives.
class DebugOutputCapture
{
public:
    DebugOutputCapture()
    {
        portable::SetDebugOutputSink([this](const std::string& piece) { pieces.push_back(piece); });
    }
    ~DebugOutputCapture() { portable::SetDebugOutputSink({}); }
    std::string Joined() const
    {
        std::string all;
        for (const std::string& piece : pieces)
        {
            all += piece;
        }
        return all;
    }
    std::vector<std::string> pieces;
};
} // namespace

TEST(DXTrace, WritesFileLineMessageAndResultInFourPieces)
{
    DebugOutputCapture capture;
    EXPECT_EQ(DXTrace("file.cpp", 78, D3DERR_INVALIDCALL, "msg", FALSE), D3DERR_INVALIDCALL);
    const std::vector<std::string> expected = {"file.cpp(78): ", "msg ", "hr=D3DERR_INVALIDCALL (0x8876086c)", "\n"};
    EXPECT_EQ(capture.pieces, expected);
}

TEST(DXTrace, LeavesOutTheFileAndAnEmptyMessage)
{
    struct Case
    {
        const char* file;
        DWORD line;
        HRESULT hr;
        const char* message;
        const char* expected;
        size_t pieces;
    };
    const Case cases[] = {
        {nullptr, 5, E_FAIL, "call()", "call() hr=E_FAIL (0x80004005)\n", 3},
        {"a/b.cpp", 201, D3DERR_DEVICELOST, "", "a/b.cpp(201): hr=D3DERR_DEVICELOST (0x88760868)\n", 3},
        {"a/b.cpp", 0, S_OK, nullptr, "a/b.cpp(0): hr=S_OK (0x00000000)\n", 3},
        {nullptr, 0, static_cast<HRESULT>(0x80001234), nullptr, "hr=Unknown (0x80001234)\n", 2},
        {"x.cpp", 4294967295u, D3DERR_NOTAVAILABLE, "m", "x.cpp(4294967295): m hr=D3DERR_NOTAVAILABLE (0x8876086a)\n",
         4},
    };
    for (const Case& c : cases)
    {
        DebugOutputCapture capture;
        EXPECT_EQ(DXTrace(c.file, c.line, c.hr, c.message, TRUE), c.hr);
        EXPECT_EQ(capture.Joined(), c.expected);
        EXPECT_EQ(capture.pieces.size(), c.pieces) << c.expected;
    }
}

TEST(DXGetErrorString, NamesTheCodesThisPlatformUses)
{
    struct Case
    {
        HRESULT hr;
        const char* name;
    };
    const Case cases[] = {
        {S_OK, "S_OK"},
        {E_FAIL, "E_FAIL"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {static_cast<HRESULT>(0x8876086C), "D3DERR_INVALIDCALL"},
        {static_cast<HRESULT>(0x12345678), "Unknown"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(DXGetErrorString(c.hr), c.name);
    }
}
