// The run's session recorder and what it sees of the window system (portable/session_recorder.h,
// portable/recording.h).
#include "window_state.h"

#include "portable/recording.h"

namespace portable::win32
{
namespace
{
using recording::RecordedWindows;

RecordedWindows::Role RoleOfKind(WindowKind kind)
{
    switch (kind)
    {
    case WindowKind::TopLevel:
        return RecordedWindows::Role::TopLevel;
    case WindowKind::Child:
        return RecordedWindows::Role::Child;
    case WindowKind::Dialog:
        return RecordedWindows::Role::Dialog;
    case WindowKind::MessageBox:
        return RecordedWindows::Role::MessageBox;
    }
    return RecordedWindows::Role::None;
}

bool IsPushButton(resources::ControlKind kind)
{
    return kind == resources::ControlKind::PushButton || kind == resources::ControlKind::DefPushButton;
}

// Whether the dialog's layout has a control with this id that accept takes.
bool LayoutHas(HWND dialog, int id, bool (*accept)(resources::ControlKind))
{
    const Window* window = LookupWindow(dialog);
    if (window == nullptr || window->layout == nullptr)
    {
        return false;
    }
    for (const resources::DialogControl& control : window->layout->controls)
    {
        if (control.id == id && accept(control.kind))
        {
            return true;
        }
    }
    return false;
}

class WindowSystemView final : public RecordedWindows
{
public:
    HWND ActiveModal() const override { return ActiveModalWindow(); }

    Role RoleOf(HWND window) const override
    {
        const Window* record = LookupWindow(window);
        return record == nullptr ? Role::None : RoleOfKind(record->kind);
    }

    HWND ParentOf(HWND window) const override
    {
        const Window* record = LookupWindow(window);
        return record == nullptr ? nullptr : record->parent;
    }

    int ControlIdOf(HWND window) const override
    {
        const Window* record = LookupWindow(window);
        return record == nullptr ? 0 : record->id;
    }

    bool IsEnabled(HWND window) const override { return LookupWindow(window) != nullptr && IsWindowEnabled(window); }

    bool MenuHasCommand(HWND window, unsigned id) const override { return portable::MenuHasCommand(window, id); }

    bool DialogHasEdit(HWND dialog, int id) const override
    {
        return LayoutHas(dialog, id, [](resources::ControlKind kind) { return kind == resources::ControlKind::Edit; });
    }

    HWND DialogButton(HWND dialog, int id) const override
    {
        return LayoutHas(dialog, id, IsPushButton) ? GetDlgItem(dialog, id) : nullptr;
    }

    std::string IdName(unsigned id, const std::string& prefix) const override
    {
        for (const auto& [name, value] : resources::ProgramResources().defines)
        {
            if (value == static_cast<long>(id) && name.compare(0, prefix.size(), prefix) == 0)
            {
                return name;
            }
        }
        return "";
    }
};
} // namespace

recording::SessionRecorder& Recorder()
{
    static const WindowSystemView windows;
    static recording::SessionRecorder recorder(windows);
    return recorder;
}
} // namespace portable::win32

namespace portable
{
bool StartSessionRecording(const std::string& path, const std::vector<std::string>& header, std::string& error)
{
    return win32::Recorder().Start(path, header, error);
}
} // namespace portable
