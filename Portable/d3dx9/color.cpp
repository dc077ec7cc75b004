// D3DXCOLOR to and from a 32-bit ARGB D3DCOLOR.
#include "portable/d3dx9_math.h"

namespace
{
DWORD ChannelToByte(FLOAT value)
{
    if (value >= 1.0f)
    {
        return 255;
    }
    if (!(value > 0.0f)) // zero, negative, or not a number
    {
        return 0;
    }
    return static_cast<DWORD>(static_cast<double>(value) * 255.0 + 0.5);
}
} // namespace

D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(static_cast<FLOAT>((argb >> 16) & 0xff) / 255.0f), g(static_cast<FLOAT>((argb >> 8) & 0xff) / 255.0f),
      b(static_cast<FLOAT>(argb & 0xff) / 255.0f), a(static_cast<FLOAT>((argb >> 24) & 0xff) / 255.0f)
{
}

D3DXCOLOR::operator DWORD() const
{
    return (ChannelToByte(a) << 24) | (ChannelToByte(r) << 16) | (ChannelToByte(g) << 8) | ChannelToByte(b);
}
