// The headless presenter: the last frame kept in memory, written as PNG on request.
#include "portable/headless_presenter.h"

#include <algorithm>

namespace portable
{
namespace
{
bool Usable(const FrameView& frame)
{
    return frame.pixels != nullptr && frame.width > 0 && frame.height > 0 && frame.pitch >= frame.width;
}

// Copies the frame into image, rows packed; an unusable frame gives the empty image.
void CopyFrame(const FrameView& frame, Image32* image)
{
    const bool usable = Usable(frame);
    image->width = usable ? frame.width : 0;
    image->height = usable ? frame.height : 0;
    image->pixels.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y)
    {
        const uint32_t* row = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
        std::copy(row, row + frame.width, image->pixels.begin() + static_cast<ptrdiff_t>(y) * frame.width);
    }
}
} // namespace

void HeadlessPresenter::Present(HWND window, const FrameView& frame)
{
    ++m_frameCount;
    m_lastWindow = window;
    m_owner.reset();
    CopyFrame(frame, &m_copy);
    m_copyIsCurrent = true;
    m_view = m_copy.View();
}

void HeadlessPresenter::PresentShared(HWND window, const FrameView& frame, const std::shared_ptr<const void>& owner)
{
    if (owner == nullptr || !Usable(frame))
    {
        Present(window, frame);
        return;
    }
    ++m_frameCount;
    m_lastWindow = window;
    m_owner = owner;
    m_view = frame;
    m_copyIsCurrent = false;
}

const Image32& HeadlessPresenter::LastFrame() const
{
    if (!m_copyIsCurrent)
    {
        CopyFrame(m_view, &m_copy);
        m_copyIsCurrent = true;
    }
    return m_copy;
}

bool HeadlessPresenter::WriteLastFrame(const std::string& path, std::string* error) const
{
    if (m_view.pixels == nullptr || m_view.width <= 0 || m_view.height <= 0)
    {
        if (error != nullptr)
        {
            *error = "no frame has been presented";
        }
        return false;
    }
    return WritePng(path, m_view, error);
}
} // namespace portable
