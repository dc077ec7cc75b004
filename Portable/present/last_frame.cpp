// The last-frame keeper of QUORVANE_LAST_FRAME (portable/last_frame.h).
#include "portable/last_frame.h"

#include "portable/headless_presenter.h"
#include "portable/output_files.h"
#include "portable/recording.h"

#include <cstdio>

namespace portable
{
namespace
{
class LastFrameKeeper final : public IPresenter
{
public:
    explicit LastFrameKeeper(IPresenter* next) : m_next(next) {}

    void Present(HWND window, const FrameView& frame) override
    {
        m_kept.Present(window, frame);
        if (m_next != nullptr)
        {
            m_next->Present(window, frame);
        }
    }
    void PresentShared(HWND window, const FrameView& frame, const std::shared_ptr<const void>& owner) override
    {
        m_kept.PresentShared(window, frame, owner);
        if (m_next != nullptr)
        {
            m_next->PresentShared(window, frame, owner);
        }
    }

    void Write(const std::string& path) const
    {
        if (!m_kept.HasFrame())
        {
            std::fprintf(stderr, "quorvane: no frame was presented, so %s was not written.\n", path.c_str());
            return;
        }
        std::string error;
        if (!m_kept.WriteLastFrame(path, &error))
        {
            std::fprintf(stderr, "quorvane: cannot write the last frame to %s: %s; what was there is left as it was.\n",
                         path.c_str(), error.c_str());
            NoteOutputFailure();
        }
    }

private:
    IPresenter* m_next;
    HeadlessPresenter m_kept;
};
} // namespace

void KeepLastFrame(const std::string& path)
{
    // One per process, kept to its end: the device presents up to the last frame of the teardown.
    static LastFrameKeeper* keeper = nullptr;
    if (keeper != nullptr)
    {
        return;
    }
    keeper = new LastFrameKeeper(GetPresenter());
    SetPresenter(keeper);
    AtRunEnd([path] { keeper->Write(path); });
}
} // namespace portable
