// Where a presented frame goes. The software device's Present hands its finished back buffer to
// the presenter installed here (a backend: the desktop window, or the headless frame keeper).
// Without one, Present only finishes the frame.
#pragma once

#include "portable/win32_types.h"

#include <cstdint>

namespace portable
{
// A read-only view of 32-bit X8R8G8B8 pixels, rows top to bottom; pitch counts pixels.
struct FrameView
{
    const uint32_t* pixels;
    int width;
    int height;
    int pitch;
};

class IPresenter
{
public:
    virtual ~IPresenter() = default;
    // window is the device window (or the override passed to Present). The view is valid only
    // during the call.
    virtual void Present(HWND window, const FrameView& frame) = 0;
};

// Installs presenter (not owned); nullptr removes it.
void SetPresenter(IPresenter* presenter);
IPresenter* GetPresenter();
} // namespace portable
