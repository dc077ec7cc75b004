// The calls that the renderer and the font manager trace at fixed lines: the source file, the line
// its trace names and the text of the call that the trace gives. The one place these numbers are
// written: the fault-injection tests expect each trace from here, and the source scan finds each
// call at its line.
#pragma once

#include <string>

namespace test_support
{
struct TracedCall
{
    const char* file; // relative to the source tree's root
    int line;
    const char* text; // the message of the trace: the call as the trace writes it
};

namespace traced_calls
{
inline constexpr const char* kRenderer = "Source/cGraphicsRenderer.cpp";
inline constexpr const char* kFontManager = "Source/cFontManager.cpp";

// cGraphicsRenderer::Initialize
inline constexpr TracedCall kCreateDevice{
    kRenderer, 78,
    "m_D3DObject->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, "
    "m_D3DPP.hDeviceWindow, m_D3DDeviceCaps.m_capsFlags, &m_D3DPP, &m_D3DDevice)"};
inline constexpr TracedCall kLightingState{kRenderer, 81, "m_D3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE)"};
inline constexpr TracedCall kDepthTestState{kRenderer, 82, "m_D3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE)"};
inline constexpr TracedCall kDepthWriteState{kRenderer, 83, "m_D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE)"};
inline constexpr TracedCall kAmbientState{kRenderer, 84,
                                          "m_D3DDevice->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(250, 250, 250))"};
inline constexpr TracedCall kCreateLine{kRenderer, 87, "D3DXCreateLine(m_D3DDevice, &m_D3DLine)"};
// cGraphicsRenderer::CheckDeviceCaps
inline constexpr TracedCall kWindowedDeviceType{
    kRenderer, 101,
    "m_D3DObject->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, _mode.Format, _mode.Format, true)"};
inline constexpr TracedCall kFullScreenDeviceType{
    kRenderer, 104,
    "m_D3DObject->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false)"};
inline constexpr TracedCall kGetDeviceCaps{kRenderer, 108,
                                           "m_D3DObject->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &_caps)"};
// cGraphicsRenderer::BeginFrame, DrawLine and DrawTextPacket
inline constexpr TracedCall kFillModeState{kRenderer, 177,
                                           "m_D3DDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME)"};
inline constexpr TracedCall kCullModeState{kRenderer, 178, "m_D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW)"};
inline constexpr TracedCall kDrawTransform{kRenderer, 201, "m_D3DLine->DrawTransform(_points, 2, &_viewProj, _color)"};
inline constexpr TracedCall kDrawTextPacket{kRenderer, 211,
                                            "_packet->m_font->DrawText(NULL, _packet->m_text.c_str(), -1, "
                                            "&_packet->m_rect, _packet->m_flags | DT_NOCLIP, _packet->m_color)"};
// cFontManager::AddFont and AddTextPacket
inline constexpr TracedCall kCreateFont{kFontManager, 75,
                                        "D3DXCreateFont(m_D3DDevice, _size, 0, _weight, 0, FALSE, DEFAULT_CHARSET, "
                                        "OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "
                                        "TEXT(_fontName.c_str()), &_font)"};
inline constexpr TracedCall kMeasureTextPacket{
    kFontManager, 104,
    "_textPacket->m_font->DrawText(NULL, _textPacket->m_text.c_str(), -1, &_textPacket->m_rect, "
    "_textPacket->m_flags | DT_CALCRECT, _textPacket->m_color)"};

inline constexpr TracedCall kAll[] = {
    kCreateDevice,  kLightingState,      kDepthTestState,       kDepthWriteState, kAmbientState,
    kCreateLine,    kWindowedDeviceType, kFullScreenDeviceType, kGetDeviceCaps,   kFillModeState,
    kCullModeState, kDrawTransform,      kDrawTextPacket,       kCreateFont,      kMeasureTextPacket,
};

// The last fixed line of a file: calls traced below it (the reset of a lost device and the states
// set again after it) are known by whatever line they stand at.
constexpr int LastFixedLine(const char* _file)
{
    int last = 0;
    for (const TracedCall& call : kAll)
    {
        if (std::char_traits<char>::compare(call.file, _file, std::char_traits<char>::length(_file) + 1) == 0 &&
            call.line > last)
        {
            last = call.line;
        }
    }
    return last;
}

// The call as the source writes it. The traces give the generic names of the text calls
// (DrawText, D3DXCreateFont, the string in TEXT()), which this program, built for 8-bit strings,
// calls by their ANSI names (DrawTextA, D3DXCreateFontA, the plain string).
inline std::string SourceSpelling(const TracedCall& _call)
{
    std::string text = _call.text;
    const auto replace = [&text](const std::string& _from, const std::string& _to)
    {
        const size_t at = text.find(_from);
        if (at != std::string::npos)
        {
            text.replace(at, _from.size(), _to);
        }
    };
    replace("->DrawText(", "->DrawTextA(");
    replace("D3DXCreateFont(", "D3DXCreateFontA(");
    replace("TEXT(_fontName.c_str())", "_fontName.c_str()");
    return text;
}
} // namespace traced_calls
} // namespace test_support
