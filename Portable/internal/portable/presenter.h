// Where a presented frame goes. The software device's Present hands its finished back buffer to
// the presenter installed here (a backend: the desktop window, or the headless frame keeper).
// Without one, Present only finishes the frame.
#pragma once

#include "portable/win32_types.h"

#include <cstdint>
#include <memory>

namespace portable
{
// Where a frame can differ from one plain colour: the record its storage keeps of the square
// tiles written since that storage was last filled whole with `clearColour`. Every pixel of a
// tile not marked holds clearColour. A presenter that keeps the previous frame can so compare
// two frames on the tiles either of them marks, instead of on every pixel.
struct FrameTiles
{
    const uint8_t* written = nullptr; // across x down bytes, row by row, nonzero: marked; null: no record
    int across = 0;
    int down = 0;
    int shift = 0; // a tile is (1 << shift) pixels square
    uint32_t clearColour = 0;
};

// A read-only view of 32-bit X8R8G8B8 pixels, rows top to bottom; pitch counts pixels. The tile
// record, when there is one, is valid as long as the pixels are.
struct FrameView
{
    const uint32_t* pixels;
    int width;
    int height;
    int pitch;
    FrameTiles tiles = {};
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
