// GTK 3 desktop backend: the backend object.
// Implements portable::StartDesktopBackend (backend.h): an IBackend that mirrors the window
// system's windows, dialogs, message boxes and console on the desktop, and the presenter that
// shows each presented frame in its window. Pairs with the portable Win32 layer (Portable/win32),
// which owns all window state; the pieces here (gtk_*.cpp) only show it and hand the user's input
// back through the layer's input functions (PostKeyEvent, the gestures, SetControlTextFromUser).
#include "gtk_parts.h"
#include "gtk_probe.h"

#include "portable/presenter.h"
#include "portable/settings.h"

#include <chrono>
#include <map>
#include <memory>

namespace portable::gtk
{
namespace
{
class DesktopBackend final : public IBackend, public IPresenter
{
public:
    DesktopBackend()
    {
        m_host.key = [](HWND window, UINT virtualKey, KeyAction action) { PostKeyEvent(window, virtualKey, action); };
        m_host.menuCommand = [](HWND window, UINT id) { ChooseMenuCommand(window, id); };
        m_host.button = [](HWND dialog, int id) { PressDialogButton(dialog, id); };
        m_host.messageBoxOk = [](HWND box) { PressMessageBoxOk(box); };
        m_host.escape = [](HWND modal) { PressEscape(modal); };
        m_host.closeBox = [](HWND window) { PressCloseBox(window); };
        m_host.textChanged = [](HWND control, const std::string& text) { SetControlTextFromUser(control, text); };
        m_host.consoleClosed = [] { PressConsoleCloseBox(); };
        m_console = std::make_unique<ConsoleWindow>(m_host);
        if (DesktopProbe* probe = DesktopProbe::Get())
        {
            probe->SetLastFrameSource(
                [this] {
                    return m_lastPresented != nullptr ? m_lastPresented->Shown() : FrameView{nullptr, 0, 0, 0};
                });
        }
    }

    bool PumpEvents(bool wait) override
    {
        if (DesktopProbe* probe = DesktopProbe::Get())
        {
            probe->PumpStarted();
        }
        if (wait)
        {
            WaitForEvents(100);
        }
        else
        {
            PumpPendingEvents();
        }
        return true;
    }

    void WindowCreated(const WindowInfo& info) override
    {
        auto window = std::make_unique<MainWindow>(info.window, m_host);
        const int width = info.width == CW_USEDEFAULT ? 640 : info.width;
        const int height = info.height == CW_USEDEFAULT ? 480 : info.height;
        window->Create(info.title, width, height, info.menu, (info.style & WS_MINIMIZEBOX) != 0);
        m_windows[info.window] = std::move(window);
    }

    void WindowShown(HWND window, bool visible) override
    {
        if (MainWindow* shown = Find(m_windows, window))
        {
            shown->Show(visible);
        }
    }

    void WindowTextChanged(HWND window, const std::string& text) override
    {
        if (MainWindow* main = Find(m_windows, window))
        {
            main->SetTitle(text);
            return;
        }
        if (DialogWindow* dialog = Find(m_dialogs, window))
        {
            dialog->SetTitle(text);
            return;
        }
        for (auto& entry : m_dialogs)
        {
            if (entry.second->SetControlText(window, text))
            {
                return;
            }
        }
    }

    void WindowEnabled(HWND window, bool enabled) override
    {
        if (MainWindow* main = Find(m_windows, window))
        {
            main->SetEnabled(enabled);
        }
    }

    void WindowDestroyed(HWND window) override
    {
        if (m_lastPresented != nullptr && Find(m_windows, window) == m_lastPresented)
        {
            if (DesktopProbe* probe = DesktopProbe::Get())
            {
                probe->KeepLastFrame(m_lastPresented->Shown());
            }
            m_lastPresented = nullptr;
        }
        m_windows.erase(window);
        m_dialogs.erase(window);
        m_boxes.erase(window);
    }

    void DialogOpened(const DialogInfo& info) override
    {
        if (info.layout == nullptr)
        {
            return;
        }
        MainWindow* owner = Find(m_windows, info.owner);
        auto dialog = std::make_unique<DialogWindow>(info.dialog, *info.layout, info.controls,
                                                     owner != nullptr ? owner->Widget() : nullptr, m_host);
        dialog->Show();
        m_dialogs[info.dialog] = std::move(dialog);
    }

    void DialogClosed(HWND dialog) override { m_dialogs.erase(dialog); }

    void MessageBoxOpened(const MessageBoxInfo& info) override
    {
        const bool information = (info.type & MB_ICONMASK) == MB_ICONASTERISK;
        m_boxes[info.box] = std::make_unique<MessageBoxWindow>(info.box, info.text, info.caption, information, m_host);
    }

    void MessageBoxClosed(HWND box) override { m_boxes.erase(box); }

    int OpenConsole() override { return m_console->Open(); }
    void ConsoleTitleChanged(const std::string& title) override { m_console->SetTitle(title); }
    void CloseConsole() override
    {
        if (DesktopProbe* probe = DesktopProbe::Get(); probe != nullptr && m_console->IsOpen())
        {
            probe->ConsoleClosing(m_console->ShownText());
        }
        m_console->Close();
    }

    void Present(HWND window, const FrameView& frame) override { Show(window, frame, nullptr); }

    void PresentShared(HWND window, const FrameView& frame, const std::shared_ptr<const void>& owner) override
    {
        Show(window, frame, owner);
    }

private:
    void Show(HWND window, const FrameView& frame, const std::shared_ptr<const void>& owner)
    {
        const auto start = std::chrono::steady_clock::now();
        MainWindow* target = Find(m_windows, window);
        if (target == nullptr && m_windows.size() == 1)
        {
            target = m_windows.begin()->second.get();
        }
        if (target == nullptr)
        {
            return;
        }
        target->Present(frame, owner);
        m_lastPresented = target;
        if (DesktopProbe* probe = DesktopProbe::Get())
        {
            probe->PresentTook(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }

    template <typename T> static T* Find(const std::map<HWND, std::unique_ptr<T>>& windows, HWND window)
    {
        const auto found = windows.find(window);
        return found != windows.end() ? found->second.get() : nullptr;
    }

    Host m_host;
    std::map<HWND, std::unique_ptr<MainWindow>> m_windows;
    std::map<HWND, std::unique_ptr<DialogWindow>> m_dialogs;
    std::map<HWND, std::unique_ptr<MessageBoxWindow>> m_boxes;
    std::unique_ptr<ConsoleWindow> m_console;
    MainWindow* m_lastPresented = nullptr; // the window of the last Present, while it exists
};
} // namespace
} // namespace portable::gtk

namespace portable
{
IBackend* StartDesktopBackend(std::string& error)
{
    // The error is a phrase: the caller builds its sentence around it.
    if (!gtk::DisplayNamed())
    {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    if (!gtk::StartGtk())
    {
        const std::string name = Setting("DISPLAY");
        error = "the display " + (name.empty() ? std::string("named by WAYLAND_DISPLAY") : name) + " cannot be opened";
        return nullptr;
    }
    // One desktop per process, kept until the process ends: the window system may call it up to
    // the very last moment of the teardown.
    static gtk::DesktopBackend* const backend = new gtk::DesktopBackend();
    SetBackend(backend);
    SetPresenter(backend);
    return backend;
}
} // namespace portable
