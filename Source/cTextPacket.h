#pragma once

#include "Platform.h"

#include <string>

// One queued block of text: its font (borrowed from the font manager, may be null when the face
// name was never filed), its own copy of the text (lines separated by line feeds), the rectangle
// it is drawn in (zero when built, set to the text's extent when queued), its colour and its
// DrawText format flags.
class cTextPacket
{
public:
    cTextPacket();

    ID3DXFont* m_font;
    std::string m_text;
    RECT m_rect;
    D3DXCOLOR m_color;
    DWORD m_flags;
};
