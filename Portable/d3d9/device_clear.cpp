// IDirect3DDevice9::Clear. A clear of the whole of a buffer fills only what its record
// (clear_tracking.h) says may differ from the value stored; rectangles are filled row by row and
// recorded as drawn.
#include "d3d9/call_hooks.h"
#include "d3d9/software_device_impl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace portable
{
namespace
{
constexpr DWORD kClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

// Fills `count` words with `value`, 16 at a time: the compiler makes a block into a few wide
// stores, where a loop of one store a turn runs at half speed on some processors when it happens
// to straddle a 64-byte boundary of the code (a whole clear took 1.75 times as long).
void FillWords(uint32_t* words, size_t count, uint32_t value)
{
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        for (size_t k = 0; k < 16; ++k)
        {
            words[i + k] = value;
        }
    }
    std::fill_n(words + i, count - i, value);
}

// Fills `count` depth-stencil words, replacing the parts that `flags` names.
void FillDepthStencil(uint32_t* words, size_t count, DWORD flags, uint32_t packed)
{
    const bool depth = (flags & D3DCLEAR_ZBUFFER) != 0;
    const bool stencil = (flags & D3DCLEAR_STENCIL) != 0;
    if (depth && stencil)
    {
        FillWords(words, count, packed);
        return;
    }
    const uint32_t keep = depth ? 0x000000FFu : 0xFFFFFF00u;
    for (size_t i = 0; i < count; ++i)
    {
        words[i] = (words[i] & keep) | (packed & ~keep);
    }
}
} // namespace

HRESULT SoftwareDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    HRESULT hr = D3D_OK;
    if (EnterCall("IDirect3DDevice9::Clear", &hr, "flags=%u color=0x%08x", static_cast<unsigned>(Flags),
                  static_cast<unsigned>(Color)))
    {
        return hr;
    }
    if ((Flags & kClearFlags) == 0 || (Count > 0 && pRects == nullptr))
    {
        return D3DERR_INVALIDCALL;
    }
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && m_depthStencil.empty())
    {
        return D3DERR_INVALIDCALL;
    }
    if ((Flags & D3DCLEAR_STENCIL) != 0 && !m_hasStencil)
    {
        return D3DERR_INVALIDCALL;
    }
    if ((Flags & D3DCLEAR_ZBUFFER) != 0 && !(Z >= 0.0f && Z <= 1.0f))
    {
        return D3DERR_INVALIDCALL;
    }
    // Without a stencil part the whole word is depth, so a depth clear replaces all of it.
    const DWORD depthFlags = m_hasStencil ? Flags : (Flags & D3DCLEAR_ZBUFFER ? kClearFlags : 0);
    const uint32_t packed = raster::PackDepth((Flags & D3DCLEAR_ZBUFFER) ? Z : 1.0f, m_hasStencil ? Stencil : 0);
    if (Count == 0)
    {
        ClearWhole(depthFlags | (Flags & D3DCLEAR_TARGET), Color, packed);
        return D3D_OK;
    }
    for (DWORD i = 0; i < Count; ++i)
    {
        ClearRect(pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2, depthFlags | (Flags & D3DCLEAR_TARGET), Color,
                  packed);
    }
    return D3D_OK;
}

void SoftwareDevice::ClearWhole(DWORD flags, uint32_t color, uint32_t depthStencil)
{
    if (flags & D3DCLEAR_TARGET)
    {
        ColourBuffer& buffer = *m_backBuffer;
        if (m_referenceMode)
        {
            buffer.drawn.MarkAll();
        }
        uint32_t* const pixels = buffer.data();
        const size_t width = static_cast<size_t>(m_width);
        buffer.drawn.ClearWhole(color, [&](int row, int left, int right)
                                { FillWords(pixels + row * width + left, static_cast<size_t>(right - left), color); });
    }
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0 || m_depthStencil.empty())
    {
        return;
    }
    if ((flags & kClearFlags) != kClearFlags)
    {
        // Depth or stencil alone: each word keeps part of what it held.
        FillDepthStencil(m_depthStencil.data(), m_depthStencil.size(), flags, depthStencil);
        m_depthTiles.Forget();
        return;
    }
    if (m_referenceMode)
    {
        m_depthTiles.Forget();
    }
    uint32_t* const words = m_depthStencil.data();
    const size_t pitch = static_cast<size_t>(m_width);
    m_depthTiles.ClearWhole(depthStencil,
                            [&](int row, int left, int right) {
                                FillWords(words + row * pitch + left, static_cast<size_t>(right - left), depthStencil);
                            });
}

void SoftwareDevice::ClearRect(LONG x1, LONG y1, LONG x2, LONG y2, DWORD flags, uint32_t color, uint32_t depthStencil)
{
    const LONG left = std::max<LONG>(x1, 0);
    const LONG top = std::max<LONG>(y1, 0);
    const LONG right = std::min<LONG>(x2, m_width);
    const LONG bottom = std::min<LONG>(y2, m_height);
    if (left >= right || top >= bottom)
    {
        return;
    }
    const PixelBox box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                       static_cast<int>(bottom)};
    const size_t rowLength = static_cast<size_t>(right - left);
    if (flags & D3DCLEAR_TARGET)
    {
        const size_t width = static_cast<size_t>(m_width);
        for (LONG row = top; row < bottom; ++row)
        {
            FillWords(m_backBuffer->data() + static_cast<size_t>(row) * width + static_cast<size_t>(left), rowLength,
                      color);
        }
        m_backBuffer->drawn.Mark(box);
    }
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && !m_depthStencil.empty())
    {
        const size_t pitch = static_cast<size_t>(m_width);
        for (LONG row = top; row < bottom; ++row)
        {
            FillDepthStencil(m_depthStencil.data() + static_cast<size_t>(row) * pitch + static_cast<size_t>(left),
                             rowLength, flags, depthStencil);
        }
        m_depthTiles.Mark(box);
    }
}
} // namespace portable
