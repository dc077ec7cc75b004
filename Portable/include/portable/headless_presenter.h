// A presenter for running without a display: keeps a copy of the last presented frame (and the
// window it was presented to) and writes it as a PNG on request.
#pragma once

#include "portable/png_file.h"
#include "portable/presenter.h"

#include <string>

namespace portable
{
class HeadlessPresenter : public IPresenter
{
public:
    // Copies the frame; the copy replaces the previous one.
    void Present(HWND window, const FrameView& frame) override;

    // How many frames have been presented since construction.
    int FrameCount() const { return m_frameCount; }
    bool HasFrame() const { return m_frameCount > 0; }
    // The last frame (empty before the first) and the window it went to.
    const Image32& LastFrame() const { return m_lastFrame; }
    HWND LastWindow() const { return m_lastWindow; }

    // Writes the last frame to path. False (with a reason in *error) before the first frame or
    // when the file cannot be written.
    bool WriteLastFrame(const std::string& path, std::string* error = nullptr) const;

private:
    Image32 m_lastFrame;
    HWND m_lastWindow = nullptr;
    int m_frameCount = 0;
};
} // namespace portable
