// The font manager: D3DX fonts filed by face name, and the queue of text packets waiting for the
// frame that draws them.
//
// Two calls are traced through DXTrace with this file and the line of the call: the creation of a
// font and the measuring of a packet; after either failure the next step runs regardless. Their
// traces name fixed lines (the tests keep the list and check it), so each call stands on one line
// together with its trace, fenced off from the formatter with clang-format off and on, and
// anything added above one of them moves it: keep the count of lines above them as it is.

#include "cFontManager.h"

#include <utility>

cFontManager::cFontManager() : m_D3DDevice(nullptr), m_fonts(), m_textPackets() {}

// Every filed font is released once, in ascending name order, and its entry emptied; then the
// entries go, and the packets still queued are freed without being drawn. The device is borrowed
// and is not released here.
cFontManager::~cFontManager()
{
    for (std::pair<const std::string, ID3DXFont*>& entry : m_fonts)
    {
        if (entry.second != nullptr)
        {
            entry.second->Release();
            entry.second = nullptr;
        }
    }
    m_fonts.clear();
    ClearTextPackets();
}

// The font under exactly this face name: names compare byte for byte, so "arial" is not "Arial".
ID3DXFont* cFontManager::GetFont(const std::string& _fontName) const
{
    const std::map<std::string, ID3DXFont*>::const_iterator entry = m_fonts.find(_fontName);
    if (entry == m_fonts.end())
    {
        return nullptr;
    }
    return entry->second;
}

// Frees the queued packets from the back, without drawing them.
void cFontManager::ClearTextPackets()
{
    while (!m_textPackets.empty())
    {
        delete m_textPackets.back();
        m_textPackets.pop_back();
    }
}

// Creates a font of the given height and weight on the device: width chosen by the font, no mip
// levels, upright, the default character set, precision, quality and pitch, any family.
//
// The new font is filed under its face name unless that name is filed already, in which case the
// filed font stays as it is and the new one, returned all the same, belongs to the caller. A font
// that could not be created is neither filed nor returned: after a failed creation the caller
// gets null and nothing reaches the map, whatever the creating call left behind.
//
// The size and weight come in as signed integers and go to the creating call as its height
// (signed: a positive height asks for the cell height, a negative one for the character height)
// and its weight (unsigned: 400 is normal, 700 bold).
//
// Called once at start-up by the engine, for "Arial" at height 18 and weight 700, once the
// renderer's device has been handed over. Without a device the creating call fails (and is
// traced), so a program without a device files no font; the text packets built for that face
// name then carry no font, and AddTextPacket lets them go.
ID3DXFont* cFontManager::AddFont(const std::string& _fontName, int _size, int _weight)
{
    HRESULT hr = S_OK;
    ID3DXFont* _font = nullptr;
    // clang-format off
    if (FAILED(hr = D3DXCreateFontA(m_D3DDevice, _size, 0, _weight, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, _fontName.c_str(), &_font))) DXTrace(__FILE__, __LINE__, hr, "D3DXCreateFont(m_D3DDevice, _size, 0, _weight, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, TEXT(_fontName.c_str()), &_font)", FALSE);
    // clang-format on
    if (FAILED(hr) || _font == nullptr)
    {
        return nullptr;
    }

    m_fonts.insert(std::make_pair(_fontName, _font));
    return _font;
}

// Measures the packet and queues it at the back, where the engine takes it from: the newest
// packet leaves first. Measuring draws nothing and sets the rectangle's right and bottom to the
// text's extent, left and top staying at 0; a failed measurement is traced and the packet is
// queued all the same. A return of 0 (nothing to measure) is not a failure.
//
// The packet's own flags stay as they are: the measuring flag is added for this call only.
//
// A packet without a font (its face name was never filed, or its font could not be created) could
// never be drawn: it is freed here instead of being queued. A null packet is ignored.
void cFontManager::AddTextPacket(cTextPacket* _textPacket)
{
    HRESULT hr = S_OK;
    if (_textPacket == nullptr || _textPacket->m_font == nullptr)
    {
        delete _textPacket;
        return;
    }
    // clang-format off
    if (FAILED(hr = _textPacket->m_font->DrawTextA(NULL, _textPacket->m_text.c_str(), -1, &_textPacket->m_rect, _textPacket->m_flags | DT_CALCRECT, _textPacket->m_color))) DXTrace(__FILE__, __LINE__, hr, "_textPacket->m_font->DrawText(NULL, _textPacket->m_text.c_str(), -1, &_textPacket->m_rect, _textPacket->m_flags | DT_CALCRECT, _textPacket->m_color)", FALSE);
    // clang-format on
    m_textPackets.push_back(_textPacket);
    KeepNewestTextPackets(kMaxTextPackets);
}

// Drops the oldest packets, from the front, until at most _count are left. The queue keeps the
// newest kMaxTextPackets this way: while frames are skipped (a lost device) nothing drains it,
// and without a bound it would grow by a packet a frame, and the first frame drawn again would
// draw them all, one over the other.
void cFontManager::KeepNewestTextPackets(size_t _count)
{
    while (m_textPackets.size() > _count)
    {
        delete m_textPackets.front();
        m_textPackets.pop_front();
    }
}

// Every filed font lets go of its device resources before the device is reset, and takes them
// again afterwards.
void cFontManager::OnLostDevice()
{
    for (std::pair<const std::string, ID3DXFont*>& entry : m_fonts)
    {
        if (entry.second != nullptr)
        {
            entry.second->OnLostDevice();
        }
    }
}

void cFontManager::OnResetDevice()
{
    for (std::pair<const std::string, ID3DXFont*>& entry : m_fonts)
    {
        if (entry.second != nullptr)
        {
            entry.second->OnResetDevice();
        }
    }
}
