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

bool KeepLastFrame(const std::string& path, std::string& error)
{
    // Nothing is made at path until the last frame is written whole; whether a file can be made
    // beside it is asked now, so that a folder that cannot be written is said before the run.
    std::string why;
    if (!CanMakeFileBeside(path, why))
    {
        error = "Cannot write the last frame to " + path + ": " + why + ".";
        return false;
    }
    // One per process, kept to its end: the device presents up to the last frame of the teardown.
    static LastFrameKeeper* keeper = nullptr;
    if (keeper != nullptr)
    {
        return true;
    }
    keeper = new LastFrameKeeper(GetPresenter());
    SetPresenter(keeper);
    AtRunEnd([path] { keeper->Write(path); });
    return true;
}
} // namespace portable
