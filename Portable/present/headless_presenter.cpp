// The headless presenter: the last frame kept in memory, written as PNG on request.
#include "portable/headless_presenter.h"

#include <algorithm>

namespace portable
{
void HeadlessPresenter::Present(HWND window, const FrameView& frame)
{
    ++m_frameCount;
    m_lastWindow = window;
    const bool usable = frame.pixels != nullptr && frame.width > 0 && frame.height > 0 && frame.pitch >= frame.width;
    m_lastFrame.width = usable ? frame.width : 0;
    m_lastFrame.height = usable ? frame.height : 0;
    m_lastFrame.pixels.resize(static_cast<size_t>(m_lastFrame.width) * static_cast<size_t>(m_lastFrame.height));
    for (int y = 0; y < m_lastFrame.height; ++y)
    {
        const uint32_t* row = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
        std::copy(row, row + frame.width, m_lastFrame.pixels.begin() + static_cast<ptrdiff_t>(y) * frame.width);
    }
}

bool HeadlessPresenter::WriteLastFrame(const std::string& path, std::string* error) const
{
    if (m_lastFrame.pixels.empty())
    {
        if (error != nullptr)
        {
            *error = "no frame has been presented";
        }
        return false;
    }
    return WritePng(path, m_lastFrame.View(), error);
}
} // namespace portable
