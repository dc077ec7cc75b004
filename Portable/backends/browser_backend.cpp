// Browser backend: the backend object. Implements portable::StartBrowserBackend (backend.h):
// an IBackend that mirrors the window system's windows, dialogs, message boxes and console in
// the page (browser_page.cpp), the presenter that draws each presented frame into the page's
// canvas before the program goes on, and the clock that lets the page run while the program
// waits (browser_clock.cpp).
//
// The page never calls into the module: it queues what the user does, and PumpEvents takes the
// queue, so input enters only where the contract says. A pump that waits sleeps until the page
// queues something; a pump that does not wait lets the page run for one turn if the frame has
// not slept since the last pump (a frame that takes longer than its pace never sleeps in its
// frame wait), so the page never freezes while the program runs.
#include "browser_clock.h"
#include "browser_parts.h"

#include "portable/frame_difference.h"
#include "portable/headless_presenter.h"
#include "portable/presenter.h"
#include "portable/win32_api.h"

#include <emscripten.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

// clang-format off
// The console's output: a character device whose writes go straight to the page's console panel.
EM_JS(void, quorvane_make_console_device, (const char* path), {
    const name = UTF8ToString(path);
    if (FS.analyzePath(name).exists) {
        return;
    }
    const device = FS.makedev(64, 0);
    FS.registerDevice(device, {
        open: function(stream) {},
        close: function(stream) {},
        read: function(stream, buffer, offset, length, position) { return 0; },
        write: function(stream, buffer, offset, length, position) {
            const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length);
            Module.quorvanePage.consoleText(Module.quorvaneText(bytes.byteOffset, length));
            return length;
        }
    });
    FS.mkdev(name, device);
});
// clang-format on

namespace portable::browser
{
namespace
{
constexpr const char* kConsoleDevice = "/dev/quorvane-console";

uintptr_t Number(HWND window)
{
    return reinterpret_cast<uintptr_t>(window);
}

HWND Window(uintptr_t number)
{
    return reinterpret_cast<HWND>(number);
}

class BrowserBackend final : public IBackend, public IPresenter
{
public:
    bool PumpEvents(bool wait) override
    {
        if (wait)
        {
            page::InputEvent event;
            while (!page::TakeInput(event))
            {
                page::WaitForInput();
            }
            Handle(event);
        }
        else
        {
            // Each PeekMessageA of the main loop pumps once, once a frame.
            if (!m_clock.SleptSinceLastAsk())
            {
                page::SleepUntil(0.0);
            }
        }
        page::InputEvent event;
        while (page::TakeInput(event))
        {
            Handle(event);
        }
        return true;
    }

    void WindowCreated(const WindowInfo& info) override
    {
        if (m_main == nullptr)
        {
            m_main = info.window;
        }
        page::WindowCreated(Number(info.window), info.title, info.menu != nullptr ? DescribeMenu(*info.menu) : "[]");
    }
    void WindowTextChanged(HWND window, const std::string& text) override
    {
        if (m_dialogs.count(window) != 0 || window == m_main)
        {
            page::WindowTitle(Number(window), text);
        }
        else
        {
            page::ControlText(Number(window), text);
        }
    }
    void WindowEnabled(HWND window, bool enabled) override { page::WindowEnabled(Number(window), enabled); }
    void WindowDestroyed(HWND window) override
    {
        if (window == m_main)
        {
            m_main = nullptr;
        }
        page::WindowDestroyed(Number(window));
    }
    void DialogOpened(const DialogInfo& info) override
    {
        m_dialogs[info.dialog] = true;
        page::DialogOpened(Number(info.dialog), DescribeDialog(info));
    }
    void DialogClosed(HWND dialog) override
    {
        m_dialogs.erase(dialog);
        page::DialogClosed(Number(dialog));
    }
    void MessageBoxOpened(const MessageBoxInfo& info) override
    {
        page::MessageBoxOpened(Number(info.box), info.text, info.caption, info.type);
    }
    void MessageBoxClosed(HWND box) override { page::MessageBoxClosed(Number(box)); }

    int OpenConsole() override
    {
        if (m_consoleOpen)
        {
            return -1;
        }
        quorvane_make_console_device(kConsoleDevice);
        const int fd = ::open(kConsoleDevice, O_WRONLY | O_CLOEXEC);
        if (fd >= 0)
        {
            m_consoleOpen = true;
            page::ConsoleOpened("Console");
        }
        return fd;
    }
    void ConsoleTitleChanged(const std::string& title) override { page::ConsoleTitle(title); }
    void CloseConsole() override
    {
        m_consoleOpen = false;
        page::ConsoleClosed();
    }

    void Present(HWND window, const FrameView& frame) override { Show(window, frame, nullptr); }
    void PresentShared(HWND window, const FrameView& frame, const std::shared_ptr<const void>& owner) override
    {
        Show(window, frame, owner);
    }

    void Install()
    {
        page::Start();
        SetBackend(this);
        SetPresenter(this);
        m_clock.Install();
    }

private:
    // Puts on the canvas only what differs from the frame shown there: nothing for an unchanged
    // frame, which still counts as presented. The frame is kept (its storage, when the device
    // shares it) for the next comparison; the canvas' copy in m_rgba is the shown frame.
    void Show(HWND window, const FrameView& frame, const std::shared_ptr<const void>& owner)
    {
        if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width)
        {
            return;
        }
        const double startedAt = page::Now();
        const FrameDifference difference =
            m_shown.HasFrame() ? FindFrameDifference(m_shown.LastFrameView(), frame) : FrameDifference{true, {}};
        m_boxes.clear();
        if (difference.all)
        {
            m_rgba.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
            Convert(frame, FrameBox{0, 0, frame.width, frame.height});
        }
        else
        {
            for (const FrameBox& box : difference.boxes)
            {
                Convert(frame, box);
            }
        }
        page::Present(reinterpret_cast<const uint8_t*>(m_rgba.data()), frame.width, frame.height, m_boxes.data(),
                      static_cast<int>(m_boxes.size() / 4), startedAt);
        m_shown.PresentShared(window, frame, owner); // a copy when the frame's storage is not shared
    }

    // X8R8G8B8 (blue in the low byte) to the canvas' red, green, blue, alpha byte order, into
    // the box of the canvas' copy; the box goes to the list put on the canvas.
    void Convert(const FrameView& frame, const FrameBox& box)
    {
        for (int y = box.top; y < box.bottom; ++y)
        {
            const uint32_t* row = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
            uint32_t* out = m_rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width);
            for (int x = box.left; x < box.right; ++x)
            {
                const uint32_t pixel = row[x];
                out[x] = 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
            }
        }
        m_boxes.insert(m_boxes.end(), {box.left, box.top, box.right - box.left, box.bottom - box.top});
    }

    void Handle(const page::InputEvent& event)
    {
        switch (event.kind)
        {
        case page::InputEvent::Key:
            if (m_main != nullptr && event.b <= page::InputEvent::Up)
            {
                const KeyAction action = event.b == page::InputEvent::Down     ? KeyAction::Down
                                         : event.b == page::InputEvent::Repeat ? KeyAction::Repeat
                                                                               : KeyAction::Up;
                PostKeyEvent(m_main, event.a, action);
            }
            return;
        case page::InputEvent::Menu:
            ChooseMenuCommand(m_main, event.a);
            return;
        case page::InputEvent::Button:
            PressDialogButton(Window(event.window), static_cast<int>(event.a));
            return;
        case page::InputEvent::DialogEscape:
            PressEscape(Window(event.window));
            return;
        case page::InputEvent::DialogClose:
            PressCloseBox(Window(event.window));
            return;
        case page::InputEvent::EditText:
            SetControlTextFromUser(Window(event.window), event.text);
            return;
        case page::InputEvent::MessageBoxOk:
            PressMessageBoxOk(Window(event.window));
            return;
        case page::InputEvent::ConsoleClose:
            PressConsoleCloseBox();
            return;
        case page::InputEvent::CloseMain:
            PressCloseBox(m_main);
            return;
        default:
            return;
        }
    }

    HWND m_main = nullptr;
    std::map<HWND, bool> m_dialogs;
    bool m_consoleOpen = false;
    HeadlessPresenter m_shown;    // the frame on the canvas
    std::vector<uint32_t> m_rgba; // and its pixels as the canvas takes them
    std::vector<int> m_boxes;     // left, top, width, height of each box this frame puts there
    BrowserClock m_clock;
};
} // namespace
} // namespace portable::browser

namespace portable
{
IBackend* StartBrowserBackend(std::string& error)
{
    (void)error; // the page is always there
    // One per run, kept until the module ends: the window system calls it up to the last moment
    // of the teardown.
    static browser::BrowserBackend* const backend = new browser::BrowserBackend();
    backend->Install();
    return backend;
}
} // namespace portable
