// The pieces of the GTK 3 desktop backend, shared between its gtk_*.cpp files only. Each piece
// knows GTK and the Win32 message numbers, never the program: what a piece has to tell the window
// system it hands to the Host callbacks, which the backend object wires to the portable queue.
#pragma once

#include "portable/backend.h"
#include "portable/frame_difference.h"
#include "portable/presenter.h"
#include "portable/resource_script.h"
#include "portable/win32_user.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portable::gtk
{
// ---- gtk_display.cpp: start-up and the event pump ------------------------------------------

// True when the environment names a display (DISPLAY or WAYLAND_DISPLAY is set and not empty).
bool DisplayNamed();
// Starts GTK once, leaving the numeric locale alone ("C": printf and atof keep '.'). False when
// no display can be opened; later calls return the first answer.
bool StartGtk();
// Whether a held key repeats as presses alone: always on Wayland; on X11 when the server granted
// detectable auto-repeat. Otherwise each repeat comes as a release and a press with one time.
bool HeldKeysRepeatAsPresses();
// Runs every GTK event source that is ready, without waiting.
void PumpPendingEvents();
// Waits until GTK has handled at least one event (or timeoutMilliseconds pass), then pumps.
void WaitForEvents(int timeoutMilliseconds);

// ---- gtk_display_lost.cpp -----------------------------------------------------------------

// From now on, the connection to GTK's display breaking (the X server or the compositor gone)
// ends the run: one sentence on stderr naming the display, the run's end actions (EndRun), and
// exit code kDisplayLostExitCode, in place of GDK's own message and exit code 1.
void WatchForLostDisplay();

// ---- gtk_keyboard.cpp: key events to Win32 key messages ------------------------------------

// Follows which keys are down, so that the keyboard's auto-repeat (further presses without a
// release, as the X server sends them with detectable auto-repeat) is told from a new press.
class KeyTranslator
{
public:
    struct Key
    {
        UINT virtualKey;  // Windows virtual-key code, 1 to 254
        KeyAction action; // Down, Repeat or Up
        bool systemKey;   // F10, Alt, or a key while Alt is held: the menu's business too
    };
    // False for keys that have no virtual-key code; out is then untouched.
    bool Translate(const GdkEventKey& event, Key& out);
    // Forgets every held key (the window lost the keyboard focus).
    void Reset();
    // Whether release is the first half of an auto-repeat's release-and-press pair (a server
    // without detectable auto-repeat): next, the event that follows it, presses the same key at
    // the same time. Such a release is dropped, and the press is the repeat.
    static bool IsAutoRepeatRelease(const GdkEventKey& release, const GdkEvent* next);
    // Forgets every held key and returns their codes, for the program to see them go up.
    std::vector<UINT> ReleaseAll();

private:
    uint8_t m_codeOfKeycode[256] = {}; // the code each held hardware key went down with, 0 when up
};

// The virtual-key code of a key event, 0 when the key has none. Letters give the capital's code
// and digits their own whatever Shift or Caps Lock say; keypad digits give VK_NUMPAD0..9 only
// while Num Lock is on.
UINT VirtualKeyOf(const GdkEventKey& event);

// ---- callbacks into the window system ------------------------------------------------------

// How the pieces hand input to the window system. The backend wires these to the layer's input
// functions (PostKeyEvent, the gestures, SetControlTextFromUser: portable/backend.h), which make
// every check of the windows' state; a test can wire them elsewhere.
struct Host
{
    std::function<void(HWND, UINT, KeyAction)> key;
    std::function<void(HWND, UINT)> menuCommand;               // a menu item chosen
    std::function<void(HWND, int)> button;                     // a dialog's push button pressed
    std::function<void(HWND)> messageBoxOk;                    // a message box's OK pressed
    std::function<void(HWND)> escape;                          // Escape in a dialog or message box
    std::function<void(HWND)> closeBox;                        // a window's close box
    std::function<void(HWND, const std::string&)> textChanged; // an edit typed into
    std::function<void()> consoleClosed;                       // the console window's close box
};

// ---- gtk_menu_bar.cpp ---------------------------------------------------------------------

// A GtkMenuBar of the entries; choosing an item posts WM_COMMAND(id) to window.
GtkWidget* BuildMenuBar(const resources::Menu& menu, HWND window, const Host& host);
// "&File" -> "_File", "&&" -> "&", "_" -> "__".
std::string MnemonicLabel(const std::string& text);

// ---- where a frame changed (portable/frame_difference.h) ------------------------------------

using FrameBox = portable::FrameBox;
using FrameChanges = portable::FrameDifference;
inline FrameChanges FindChanges(const FrameView& shown, const FrameView& next)
{
    return FindFrameDifference(shown, next);
}

// ---- gtk_frame_scale.cpp ------------------------------------------------------------------

// Area-averaged scaling along one axis, from `source` frame pixels to `target` screen pixels:
// each target pixel is the average of the frame pixels it covers, each weighted by how much of
// it they cover (its "taps"). A target pixel inside one frame pixel has one tap, that pixel; at a
// whole multiple (1:1, twice) every pixel has one, which is nearest sampling.
class AxisScale
{
public:
    // A tap's weight in a whole of kWhole; each target pixel's weights sum to kWhole exactly.
    static constexpr uint32_t kWhole = 1u << 16;

    AxisScale() = default;
    AxisScale(int source, int target);
    int Source() const { return m_source; }
    int Target() const { return static_cast<int>(m_first.size()); }
    // The first frame pixel that target pixel t covers, and how many it covers (0 <= t < Target()).
    int First(int t) const { return m_first[static_cast<size_t>(t)]; }
    int Taps(int t) const
    {
        return static_cast<int>(m_start[static_cast<size_t>(t) + 1] - m_start[static_cast<size_t>(t)]);
    }
    // The weight of tap i (0 <= i < Taps(t)) of target pixel t.
    uint32_t Weight(int t, int i) const { return m_weights[m_start[static_cast<size_t>(t)] + static_cast<size_t>(i)]; }
    // Every target pixel has one tap: the scale is nearest sampling.
    bool Single() const { return m_single; }
    // The first target pixel that covers frame pixel s or one after it (Target() if none).
    int FirstCovering(int s) const;
    // One past the last target pixel that covers a frame pixel before s (0 if none).
    int EndCovering(int s) const;

private:
    int m_source = 0;
    bool m_single = true;
    std::vector<int> m_first;
    std::vector<uint32_t> m_start; // where each target pixel's weights begin; one more at the end
    std::vector<uint32_t> m_weights;
};

// The screen pixels that show the changed frame pixels (every pixel when changes.all): each
// screen pixel that covers one of them, in the target pixels of across x down. The caller
// destroys the region.
cairo_region_t* ScreenRegion(const FrameChanges& changes, const AxisScale& across, const AxisScale& down);

// Scales the frame into `target` (X8R8G8B8 rows of targetPitch pixels, across.Target() x
// down.Target()) inside `region` only; nothing when the scales are not the frame's size.
void ScaleFrame(const FrameView& frame, const AxisScale& across, const AxisScale& down, const cairo_region_t* region,
                uint32_t* target, int targetPitch);

// The filter that scaling a frame of that size into that many screen pixels amounts to, for the
// desktop probe: "nearest" at a whole multiple along both axes, "area" otherwise.
const char* ScaleFilterName(int frameWidth, int frameHeight, int screenWidth, int screenHeight);

// ---- gtk_frame_painter.cpp ----------------------------------------------------------------

// The frame a window shows, kept without a copy when the device shares its storage, and painted
// scaled into a rectangle (AxisScale: area averaging, nearest at a whole multiple) from an image
// of the screen's own pixels that is brought up to date only where the frame changed: from a
// "draw" handler, or at once into a widget's part of its window.
class FramePainter
{
public:
    FramePainter() = default;
    ~FramePainter();
    FramePainter(const FramePainter&) = delete;
    FramePainter& operator=(const FramePainter&) = delete;

    // Takes a frame in place of the held one; `changes` says where it differs from the held one
    // (all when that is not known). With an owner, its storage is kept (as long as the frame is
    // held) and read as it is; without one, the pixels are copied during the call. False, keeping
    // the held frame, when the frame is empty or malformed.
    bool Hold(const FrameView& frame, const std::shared_ptr<const void>& owner, const FrameChanges& changes);
    // Paints the held frame scaled to width x height at cr's origin, in units of `scale` screen
    // pixels each (the widget's scale factor); black before the first frame.
    void Paint(cairo_t* cr, int width, int height, int scale);
    // Paints into widget's area of its window now, where the held frames changed since the last
    // paint (everywhere after a change of size), and hands the drawing to the display server
    // before returning. The screen pixels painted go into *pixels. False when the widget is not
    // on screen (hidden, unmapped, no size); the changes then wait for the next paint.
    bool PaintNow(GtkWidget* widget, uint64_t* pixels);
    // The held frame (no pixels before the first).
    FrameView Shown() const { return m_view; }

private:
    void Release();
    // Brings the scaled image to (width x height) * scale screen pixels showing the held frame;
    // the screen pixels that changed in it (the caller destroys the region), or null when there
    // is no frame or no size.
    cairo_region_t* Refresh(int width, int height, int scale);

    FrameView m_view{nullptr, 0, 0, 0};
    std::shared_ptr<const void> m_owner; // the device's storage of a shared frame
    std::vector<uint32_t> m_copy;        // the pixels of a frame that was not shared
    FrameChanges m_stale{true, {}};      // frame pixels the scaled image lacks
    AxisScale m_across, m_down;          // frame to screen pixels
    int m_scale = 1;
    std::vector<uint32_t> m_scaled;             // the frame in screen pixels, rows packed
    cairo_surface_t* m_scaledSurface = nullptr; // over m_scaled, of device scale m_scale
};

// ---- gtk_frame_sink.cpp -------------------------------------------------------------------

// Where a window's presented frames go to the screen: painted into the client area's window by
// GTK (X11), or committed to a sub-surface of the window's (Wayland). MainWindow knows only this.
class FrameSink
{
public:
    virtual ~FrameSink() = default;
    // Shows the painter's held frame where `changes` says it differs from the frame this sink
    // showed before (everywhere when changes.all); the screen pixels it changed go into *pixels.
    // False when the frame did not reach the screen (the client area is not mapped, the
    // compositor gave no buffer back in time); the next Show then carries everything.
    virtual bool Show(FramePainter& painter, const FrameChanges& changes, uint64_t* pixels) = 0;
    // The client area is being unmapped: what the sink holds on the screen goes.
    virtual void Drop() = 0;
    // True when the frames lie over GTK's own painting of the client area, which then tells
    // nothing of what the screen shows.
    virtual bool CoversClientArea() const = 0;
};

// The sink for `client`: on a Wayland display that offers sub-surfaces and shared memory, a
// WaylandFrameSurface; otherwise painting into the client area's window at once
// (FramePainter::PaintNow). A Wayland display without them is told on stderr, once: the painting
// then waits for GTK's frame clock, which can leave the window still.
std::unique_ptr<FrameSink> MakeFrameSink(GtkWidget* client);

// ---- gtk_wayland_surface.cpp --------------------------------------------------------------

// On a Wayland display, the frames of a client area shown on a sub-surface of its window's
// surface, from buffers of shared memory (gtk_wayland_buffers.h): each Show commits the frame
// with its damage before it returns, without waiting for GTK's frame clock or the compositor's
// frame callbacks, at the window's integer scale (AxisScale from the frame to buffer pixels).
class WaylandFrameSurface : public FrameSink
{
public:
    // Null unless the widget is on a Wayland display that offers sub-surfaces and shared memory.
    static std::unique_ptr<WaylandFrameSurface> ForWidget(GtkWidget* client);
    ~WaylandFrameSurface() override;
    WaylandFrameSurface(const WaylandFrameSurface&) = delete;
    WaylandFrameSurface& operator=(const WaylandFrameSurface&) = delete;

    // (A sub-surface just made shows once the window's surface commits it, which GTK is asked to
    // do at its next repaint.)
    bool Show(FramePainter& painter, const FrameChanges& changes, uint64_t* pixels) override;
    // Takes the sub-surface away; the next Show makes a new one.
    void Drop() override;
    bool CoversClientArea() const override { return true; }

private:
    explicit WaylandFrameSurface(GtkWidget* client);
    struct State;
    GtkWidget* m_client;
    std::unique_ptr<State> m_state;
};

// ---- gtk_main_window.cpp ------------------------------------------------------------------

// Realizes `window` and gives it the fixed frame of a Win32 window with a caption and a system
// menu: a close box and, when asked, a minimise box; no maximise box and no sizing border.
void RealizeWithFixedFrame(GtkWindow* window, bool minimizeBox);

// A top-level window with an optional menu bar above a client area that shows the presented
// frames scaled to fit. Sizes are the Win32 outer size: caption and frame included.
class MainWindow
{
public:
    MainWindow(HWND window, const Host& host);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void Create(const std::string& title, int outerWidth, int outerHeight, const resources::Menu* menu,
                bool minimizeBox);
    void Show(bool visible);
    void SetTitle(const std::string& title);
    void SetEnabled(bool enabled);
    // Shows the frame: what differs from the frame on the screen is painted into the client area
    // before this returns, and a frame identical to it costs no paint (see FramePainter for when
    // it is kept rather than copied).
    void Present(const FrameView& frame, const std::shared_ptr<const void>& owner);
    GtkWindow* Widget() const { return m_window; }
    // The frame the window shows (no pixels before the first), valid until the next Present.
    FrameView Shown() const { return m_painter.Shown(); }

private:
    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer);
    static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer);
    static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer);
    static void OnClientUnmap(GtkWidget*, gpointer);
    static void OnGrabNotify(GtkWidget*, gboolean, gpointer);
    static void OnTitleBarAllocated(GtkWidget*, GdkRectangle*, gpointer);
    static void OnClientAllocated(GtkWidget*, GdkRectangle*, gpointer);
    void ClientAreaMayHaveMoved();
    // Sizes the client area so that the window's outer size, caption and menu bar included, is
    // the one asked for: once the window manager's frame is known (X11), or from the title bar
    // that GTK draws itself (Wayland).
    void FitOuterSize();
    // On an output too small for the window, lets the compositor size it (Wayland).
    void TakeCompositorSize();
    // Tells the probe, if any, that the held frame is on screen, after a paint of that many
    // screen pixels (0: it was there already).
    void NotePainted(uint64_t pixels) const;

    HWND m_hwnd;
    Host m_host;
    GtkWindow* m_window = nullptr;
    GtkWidget* m_titleBar = nullptr; // the title bar GTK draws itself, on a Wayland display
    GtkWidget* m_menuBar = nullptr;
    GtkWidget* m_client = nullptr;
    FramePainter m_painter;
    std::unique_ptr<FrameSink> m_sink; // where the frames go to the screen
    KeyTranslator m_keys;
    bool m_enabled = true;
    int m_outerWidth = 0, m_outerHeight = 0;
    int m_clientWidth = 0, m_clientHeight = 0;
    bool m_sizedByCompositor = false; // the output is too small: the compositor's size
    bool m_clientDrawn = false;       // GTK has painted the client area once
    uint64_t m_frameNumber = 0;       // the probe's number of the frame held
    // The window shows the held frame in full: a paint can then leave out what did not change.
    bool m_screenCurrent = false;
};

// ---- gtk_dialog.cpp -----------------------------------------------------------------------

// A modal dialog laid out from a template; controls[i] is the window of layout.controls[i]. Its
// buttons post WM_COMMAND(id, BN_CLICKED) to the dialog; Enter presses the default button,
// Escape posts WM_KEYDOWN(VK_ESCAPE) and the close box WM_CLOSE, which the window system's dialog
// manager turns into Cancel; typing into an edit reports its text.
class DialogWindow
{
public:
    DialogWindow(HWND dialog, const resources::DialogTemplate& layout, const std::vector<HWND>& controls,
                 GtkWindow* owner, const Host& host);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    void Show();
    void SetTitle(const std::string& title);
    // Shows a control's new text (SetWindowTextA on a control); false when it is not one of ours.
    bool SetControlText(HWND control, const std::string& text);

private:
    static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer);
    // Moves the keyboard focus to the next (previous) control of the tab order; false if none.
    bool MoveFocus(bool backwards);

    HWND m_hwnd;
    Host m_host;
    GtkWindow* m_owner;
    GtkWindow* m_window = nullptr;
    GtkCssProvider* m_fontStyle = nullptr;
    std::vector<std::pair<HWND, GtkWidget*>> m_controls;
    std::vector<GtkWidget*> m_tabOrder; // the tab-stop controls in template order
};

// Dialog base units of a font as it draws in window: average character width and height in pixels.
void DialogBaseUnits(GtkWidget* window, const std::string& fontName, int points, int& baseX, int& baseY);

// ---- gtk_message_box.cpp ------------------------------------------------------------------

// A message box window: the caption as title, an information icon when asked for, the text and
// an OK button. OK and Enter post WM_COMMAND(IDOK) to the box's window, Escape WM_KEYDOWN(VK_ESCAPE)
// and the close box WM_CLOSE; the window system ends the box with IDOK on each.
class MessageBoxWindow
{
public:
    MessageBoxWindow(HWND box, const std::string& text, const std::string& caption, bool informationIcon,
                     const Host& host);
    ~MessageBoxWindow();
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

private:
    static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer);
    static void OnOk(GtkButton*, gpointer);
    void Close();

    HWND m_box;
    Host m_host;
    std::string m_clipboardText;
    GtkWindow* m_window = nullptr;
};

// ---- gtk_console.cpp ----------------------------------------------------------------------

// The debug console window: shows, as it is written, everything written to the descriptor that
// Open returns (the write end of a new pipe, which the caller owns and closes). Writers never
// block: a reader thread drains the pipe into memory at once and the GTK main loop appends that
// text to the view, which keeps the most recent lines.
class ConsoleWindow
{
public:
    explicit ConsoleWindow(const Host& host);
    ~ConsoleWindow();
    ConsoleWindow(const ConsoleWindow&) = delete;
    ConsoleWindow& operator=(const ConsoleWindow&) = delete;

    // Shows a new, empty console window; -1 when one is open or no pipe can be made.
    int Open();
    void SetTitle(const std::string& title);
    // Removes the window; what is still written to the old descriptor is read and dropped.
    void Close();
    bool IsOpen() const { return m_window != nullptr; }
    // The text the window shows now (empty when closed).
    std::string ShownText() const;

    struct Pipe; // one pipe's text on its way from the reader thread to the main loop

private:
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer);
    static gboolean OnFlush(gpointer);
    void Append();
    // Sizes the new window for 80 columns and places it inside the screen's work area.
    void PlaceInWorkArea();

    Host m_host;
    std::shared_ptr<Pipe> m_pipe;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_view = nullptr;
    guint m_flushSource = 0;
    std::string m_title = "Console";
};
} // namespace portable::gtk
