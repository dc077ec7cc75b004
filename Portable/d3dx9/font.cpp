// The D3DX font object: D3DXCreateFontA and ID3DXFont, a COM-style object holding a reference
// on its device and one sized face (font_face.h). DrawTextA lays out and blends the text
// (font_text.h) straight into the device's back buffer; the sprite argument is not used, the
// text is drawn at once. Only the height, the weight, the italic flag, FIXED_PITCH and the face
// name choose the font; width, mip levels, character set, precision and quality do not. The
// line height is the cell height (font_face.h); tabs draw as spaces (font_text.h). Between
// OnLostDevice and OnResetDevice the font still measures but draws nothing (DrawTextA answers 0).
#include "d3d9/call_hooks.h"
#include "d3d9/com_object.h"
#include "d3d9/software_device_impl.h"
#include "font_face.h"
#include "font_text.h"
#include "font_text_cache.h"

#include "portable/d3dx9_objects.h"
#include "portable/software_device.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace portable
{
namespace font
{
namespace
{
LONG ClampToLong(int64_t value)
{
    return static_cast<LONG>(
        std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

class Font final : public ComObject<ID3DXFont>
{
public:
    // Takes a reference on the device and, on a software device, a default-pool resource of it
    // (the real font's glyph textures), given back when the font dies (the resource at
    // OnLostDevice already, if that came first).
    Font(IDirect3DDevice9* device, std::unique_ptr<FontFace> face)
        : m_device(device), m_software(AsSoftwareDevice(device)), m_face(std::move(face))
    {
        m_device->AddRef();
        if (m_software != nullptr)
        {
            m_software->HoldDefaultPoolResource();
        }
    }

    HRESULT GetDevice(LPDIRECT3DDEVICE9* device) override
    {
        if (device == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        m_device->AddRef();
        *device = m_device;
        return D3D_OK;
    }

    INT DrawTextA(LPD3DXSPRITE, LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR colour) override
    {
        const size_t length = text == nullptr ? 0 : count < 0 ? std::strlen(text) : static_cast<size_t>(count);
        HRESULT hr = S_OK;
        if (EnterCall("ID3DXFont::DrawTextA", &hr, "%.*s", static_cast<int>(std::min<size_t>(length, INT_MAX)),
                      text != nullptr ? text : ""))
        {
            return hr;
        }
        if (text == nullptr || rect == nullptr)
        {
            return 0;
        }
        const TextExtent extent = MeasureText(*m_face, text, length);
        const int64_t height = extent.lines * m_face->LineHeight();
        if (format & DT_CALCRECT)
        {
            rect->right = ClampToLong(static_cast<int64_t>(rect->left) + extent.width);
            rect->bottom = ClampToLong(static_cast<int64_t>(rect->top) + height);
            return static_cast<INT>(std::min<int64_t>(height, INT_MAX));
        }
        Surface32 surface = {};
        if (m_lost || !GetBackBufferForDrawing(m_device, &surface))
        {
            return 0;
        }
        Draw(text, length, *rect, format, colour, surface);
        return static_cast<INT>(std::min<int64_t>(height, INT_MAX));
    }

    // Either may come any number of times: only a change of state gives up or takes again the
    // resource.
    HRESULT OnLostDevice() override
    {
        EnterCall("ID3DXFont::OnLostDevice", nullptr);
        if (!m_lost && m_software != nullptr)
        {
            m_software->ReleaseDefaultPoolResource();
        }
        m_lost = true;
        return D3D_OK;
    }
    HRESULT OnResetDevice() override
    {
        EnterCall("ID3DXFont::OnResetDevice", nullptr);
        if (m_lost && m_software != nullptr)
        {
            m_software->HoldDefaultPoolResource();
        }
        m_lost = false;
        return D3D_OK;
    }

private:
    ~Font() override
    {
        if (!m_lost && m_software != nullptr)
        {
            m_software->ReleaseDefaultPoolResource();
        }
        m_device->Release();
    }

    // Over a region that holds nothing but the colour of the buffer's clear, the same text gives
    // the same pixels as last time: they are copied from the cache. Every box written is
    // reported to the device.
    void Draw(const char* text, size_t length, const RECT& rect, DWORD format, D3DCOLOR colour,
              const Surface32& surface)
    {
        const TextDrawingKey key{std::string(text, length), rect, format, colour, surface.width, surface.height};
        D3DCOLOR background = 0;
        if (const TextDrawing* kept = m_drawings.Find(key))
        {
            if (HoldsOnlyClearColour(kept->touched, &background) && background == kept->background)
            {
                TextDrawingCache::Replay(*kept, surface);
                for (const Box& band : kept->bands)
                {
                    NoteTouched(band);
                }
                return;
            }
        }
        const Box touched = DrawText(*m_face, text, length, rect, format, colour, surface);
        // The device's record does not know of the text yet: it tells what was there before.
        if (!touched.Empty() && HoldsOnlyClearColour(touched, &background))
        {
            m_drawings.Keep(key, background, surface, touched);
        }
        NoteTouched(touched);
    }

    bool HoldsOnlyClearColour(const Box& box, D3DCOLOR* colour) const
    {
        return portable::HoldsOnlyClearColour(m_device, static_cast<int>(box.left), static_cast<int>(box.top),
                                              static_cast<int>(box.right), static_cast<int>(box.bottom), colour);
    }

    void NoteTouched(const Box& box)
    {
        if (!box.Empty())
        {
            NoteDrawn(m_device, static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
                      static_cast<int>(box.bottom));
        }
    }

    IDirect3DDevice9* m_device;
    SoftwareDevice* m_software; // the same device when it is this platform's, else null
    std::unique_ptr<FontFace> m_face;
    TextDrawingCache m_drawings;
    bool m_lost = false; // told of a lost device and not yet of its reset: measures, draws nothing
};
} // namespace
} // namespace font
} // namespace portable

HRESULT WINAPI D3DXCreateFontA(LPDIRECT3DDEVICE9 pDevice, INT Height, UINT, UINT Weight, UINT, BOOL Italic, DWORD,
                               DWORD, DWORD, DWORD PitchAndFamily, LPCSTR pFaceName, LPD3DXFONT* ppFont)
{
    using namespace portable::font;
    HRESULT hr = S_OK;
    if (portable::EnterCall("D3DXCreateFontA", &hr, "height=%d weight=%u face=%s", Height, Weight,
                            pFaceName != nullptr ? pFaceName : ""))
    {
        if (ppFont != nullptr)
        {
            *ppFont = nullptr;
        }
        return hr;
    }
    if (ppFont == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *ppFont = nullptr;
    if (pDevice == nullptr || Height > FontFace::kMaxHeight || Height < -FontFace::kMaxHeight)
    {
        return D3DERR_INVALIDCALL;
    }
    FontRequest request;
    request.faceName = pFaceName != nullptr ? pFaceName : "";
    request.weight = static_cast<int>(std::min<UINT>(Weight, 1000));
    request.italic = Italic != FALSE;
    request.fixedPitch = (PitchAndFamily & 0x3) == FIXED_PITCH;
    std::unique_ptr<FontFace> face = FontFace::Open(request, Height);
    if (face == nullptr)
    {
        return E_FAIL;
    }
    *ppFont = new Font(pDevice, std::move(face));
    return D3D_OK;
}
