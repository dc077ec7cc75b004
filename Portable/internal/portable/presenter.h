// Where a presented frame goes. The software device's Present hands its finished back buffer to
// the presenter installed here (a backend: the desktop window, or the headless frame keeper).
// Without one, Present only finishes the frame.
#pragma once

#include "portable/win32_types.h"

#include <cstdint>
#include <memory>

namespace portable
{
// A read-only view of 32-bit X8R8G8B8 pixels, rows top to bottom; pitch counts pixels.
struct FrameView
{
    const uint32_t* pixels;
    int width;
    int height;
    int pitch;
    // Where this frame may differ from the frame the device presented before it: one byte per
    // square tile of changedTileSize pixels, rows of changedTilesAcross tiles from the top left
    // (the last row and column cut by the frame's edges), nonzero where a pixel may differ. Null
    // when the device cannot tell (its first frame, after a Reset, a clear to another colour):
    // then any pixel may differ. Valid during the call only; a presenter that left frames
    // unshown adds up their tiles.
    const uint8_t* changedTiles = nullptr;
    int changedTilesAcross = 0;
    int changedTileSize = 0;
};

class IPresenter
{
public:
    virtual ~IPresenter() = default;
    // window is the device window (or the override passed to Present). The view is valid only
    // during the call: a presenter that needs the pixels afterwards copies them.
    virtual void Present(HWND window, const FrameView& frame) = 0;

    // A frame whose storage `owner` keeps: the pixels stay alive and unchanged for as long as any
    // copy of `owner` is held, because the device draws only into storage that nobody else holds
    // (it turns to another buffer instead). A presenter may therefore keep `owner` with the view
    // rather than copy the frame, and drop it when the next frame comes. By default the frame is
    // handed to Present, so a presenter that copies during the call needs nothing more.
    virtual void PresentShared(HWND window, const FrameView& frame, const std::shared_ptr<const void>& owner)
    {
        (void)owner;
        Present(window, frame);
    }
};

// Installs presenter (not owned); nullptr removes it.
void SetPresenter(IPresenter* presenter);
IPresenter* GetPresenter();
} // namespace portable
