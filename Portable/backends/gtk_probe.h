// GTK 3 desktop backend: the test-only probe, a window into what the desktop did with the frames.
//
// It is off unless the setting QUORVANE_DESKTOP_PROBE names a folder (read here and nowhere else;
// a user never sets it). While it is on, the backend reports every presented frame, every frame
// painted into a window, every start of an event pump and every key press to it, and when the
// process ends normally (exit, or a return from main) it writes into that folder:
//
//   frames.txt      "name value" lines, then one line per watched frame:
//                     presented N         frames handed to the desktop by Present
//                     painted N           of those, frames that reached their window (each once):
//                                         painted, or identical to the frame shown there already
//                     paints N            paints handed to the display server (frames and exposures)
//                     painted_pixels N    the screen pixels those paints covered
//                     late N              frames not yet painted when the next event pump began,
//                                         that is when the program's next frame had started
//                     withheld N          of those, frames the display server could not take: it
//                                         still held every buffer given to it (a compositor
//                                         starved of processor time)
//                     present_median_us N, present_p90_us N
//                                         time spent in the desktop's Present, median and 90th
//                                         percentile over every Present
//                     span_us N           time from the first Present to the last
//                     client WxH          the size the frames were last painted at
//                     filter NAME         the scaling filter they were painted with
//                     key VK frame N checksum C
//                                         a key went down (virtual-key code VK) while frame N
//                                         (1 = the first presented) was the one shown, whose
//                                         pixels have checksum C
//                     frame N checksum C painted 0|1 late 0|1
//                                         the two frames presented after each key press
//   last-frame.png  the last presented frame as the program drew it (the back buffer, unscaled)
//   console.txt     the text each debug console window showed when it was closed, in order
//
// Checksums are computed only around key presses, so the probe costs next to nothing per frame
// and benchmarks can keep it on. The folder must exist.
#pragma once

#include "portable/png_file.h"
#include "portable/presenter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portable::gtk
{
class DesktopProbe
{
public:
    // The probe, or nullptr when QUORVANE_DESKTOP_PROBE is not set. Made on the first call, which
    // also arranges the report at exit; lives until the process ends.
    static DesktopProbe* Get();

    // A frame was presented; returns its number (1, 2, ...).
    uint64_t FramePresented(const FrameView& frame);
    // Frame `number` reached the window (a repeated paint of the same frame counts once) after a
    // paint of `pixels` screen pixels; 0 when the window showed the same picture already.
    void FramePainted(uint64_t number, int clientWidth, int clientHeight, const char* filter, uint64_t pixels);
    // The paints so far (frames and exposures): how many, and the screen pixels they covered.
    uint64_t Paints() const { return m_paints; }
    uint64_t PaintedPixels() const { return m_paintedPixels; }
    // One Present took this long, from its call to its return.
    void PresentTook(int64_t microseconds);
    // The display server held every buffer, so the newest frame could not be handed to it.
    void FrameWithheld() { ++m_withheld; }
    // The backend's event pump begins: the program is at the start of its next frame (or in a
    // modal loop).
    void PumpStarted();
    // A key went down (not an auto-repeat); `shown` is the frame the window shows now.
    void KeyPressed(unsigned virtualKey, const FrameView& shown);
    // Where the last presented frame comes from when the report is written.
    void SetLastFrameSource(std::function<FrameView()> source) { m_lastFrame = std::move(source); }
    // A copy of the last presented frame, for when its window goes before the report is written;
    // the source above is then asked no more.
    void KeepLastFrame(const FrameView& frame);

    // A debug console window closes, showing this text.
    void ConsoleClosing(const std::string& shown) { m_consoleText += shown; }

    // Writes the report now (also done at exit).
    void Write() const;

    // A checksum of the frame's pixels (rows only, the padding of the pitch left out).
    static uint64_t Checksum(const FrameView& frame);

private:
    explicit DesktopProbe(std::string folder) : m_folder(std::move(folder)) {}

    struct Watched
    {
        uint64_t frame;
        uint64_t checksum;
        bool painted;
        bool late;
    };
    struct KeyPress
    {
        unsigned virtualKey;
        uint64_t frame;
        uint64_t checksum;
    };

    std::string m_folder;
    uint64_t m_presented = 0;
    uint64_t m_painted = 0;
    uint64_t m_late = 0;
    uint64_t m_withheld = 0;
    uint64_t m_paints = 0;
    uint64_t m_paintedPixels = 0;
    bool m_newestPainted = false; // the newest presented frame has reached its window
    bool m_newestJudged = false;  // ... or has been counted late
    int m_watchAfterKey = 0;      // how many of the next presented frames get a checksum
    std::vector<int64_t> m_presentMicroseconds;
    int64_t m_firstPresentUs = 0, m_lastPresentUs = 0; // steady clock
    std::vector<Watched> m_watched;
    std::vector<KeyPress> m_keys;
    int m_clientWidth = 0, m_clientHeight = 0;
    std::string m_filter = "none";
    std::function<FrameView()> m_lastFrame;
    std::string m_consoleText;
    Image32 m_keptFrame;
    bool m_lastFrameKept = false;
};
} // namespace portable::gtk
