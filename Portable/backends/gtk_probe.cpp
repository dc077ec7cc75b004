// GTK 3 desktop backend: the test-only probe (gtk_probe.h).
#include "gtk_probe.h"

#include "portable/png_file.h"
#include "portable/settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace portable::gtk
{
namespace
{
int64_t Percentile(std::vector<int64_t> values, int percent)
{
    if (values.empty())
    {
        return 0;
    }
    const size_t at = (values.size() - 1) * static_cast<size_t>(percent) / 100;
    std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(at), values.end());
    return values[at];
}

void WriteAtExit()
{
    if (const DesktopProbe* probe = DesktopProbe::Get())
    {
        probe->Write();
    }
}
} // namespace

DesktopProbe* DesktopProbe::Get()
{
    static DesktopProbe* const probe = []() -> DesktopProbe*
    {
        const std::string folder = Setting("QUORVANE_DESKTOP_PROBE");
        if (folder.empty())
        {
            return nullptr;
        }
        auto* made = new DesktopProbe(folder); // kept to the end: the report is written at exit
        std::atexit(WriteAtExit);
        return made;
    }();
    return probe;
}

uint64_t DesktopProbe::FramePresented(const FrameView& frame)
{
    if (!m_newestPainted && !m_newestJudged && m_presented > 0)
    {
        ++m_late; // replaced before it was ever painted
    }
    for (Watched& watched : m_watched)
    {
        if (watched.frame == m_presented && !watched.painted)
        {
            watched.late = true;
        }
    }
    ++m_presented;
    m_lastPresentUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    if (m_presented == 1)
    {
        m_firstPresentUs = m_lastPresentUs;
    }
    m_newestPainted = false;
    m_newestJudged = false;
    if (m_watchAfterKey > 0)
    {
        --m_watchAfterKey;
        m_watched.push_back(Watched{m_presented, Checksum(frame), false, false});
    }
    return m_presented;
}

void DesktopProbe::FramePainted(uint64_t number, int clientWidth, int clientHeight, const char* filter, uint64_t pixels)
{
    if (pixels > 0)
    {
        ++m_paints;
        m_paintedPixels += pixels;
    }
    if (number != m_presented || m_newestPainted)
    {
        return;
    }
    m_newestPainted = true;
    ++m_painted;
    m_clientWidth = clientWidth;
    m_clientHeight = clientHeight;
    m_filter = filter;
    for (Watched& watched : m_watched)
    {
        if (watched.frame == number)
        {
            watched.painted = true;
        }
    }
}

void DesktopProbe::PresentTook(int64_t microseconds)
{
    m_presentMicroseconds.push_back(microseconds);
}

void DesktopProbe::PumpStarted()
{
    if (m_presented == 0 || m_newestPainted || m_newestJudged)
    {
        return;
    }
    m_newestJudged = true;
    ++m_late;
    for (Watched& watched : m_watched)
    {
        if (watched.frame == m_presented)
        {
            watched.late = true;
        }
    }
}

void DesktopProbe::KeyPressed(unsigned virtualKey, const FrameView& shown)
{
    m_keys.push_back(KeyPress{virtualKey, m_presented, Checksum(shown)});
    m_watchAfterKey = 2;
}

void DesktopProbe::KeepLastFrame(const FrameView& frame)
{
    m_lastFrameKept = true;
    m_keptFrame = Image32{};
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0)
    {
        return;
    }
    m_keptFrame.width = frame.width;
    m_keptFrame.height = frame.height;
    m_keptFrame.pixels.reserve(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y)
    {
        const uint32_t* row = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
        m_keptFrame.pixels.insert(m_keptFrame.pixels.end(), row, row + frame.width);
    }
}

uint64_t DesktopProbe::Checksum(const FrameView& frame)
{
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0)
    {
        return 0;
    }
    // FNV-1a over the pixels: any change of any pixel changes it, with overwhelming likelihood.
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < frame.height; ++y)
    {
        const uint32_t* row = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
        for (int x = 0; x < frame.width; ++x)
        {
            hash = (hash ^ (row[x] & 0x00FFFFFFu)) * 1099511628211ull;
        }
    }
    return hash;
}

void DesktopProbe::Write() const
{
    const std::string path = m_folder + "/frames.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
    {
        std::fprintf(stderr, "desktop probe: cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(file, "presented %llu\npainted %llu\nlate %llu\n", static_cast<unsigned long long>(m_presented),
                 static_cast<unsigned long long>(m_painted), static_cast<unsigned long long>(m_late));
    std::fprintf(file, "withheld %llu\n", static_cast<unsigned long long>(m_withheld));
    std::fprintf(file, "paints %llu\npainted_pixels %llu\n", static_cast<unsigned long long>(m_paints),
                 static_cast<unsigned long long>(m_paintedPixels));
    std::fprintf(file, "present_median_us %lld\npresent_p90_us %lld\n",
                 static_cast<long long>(Percentile(m_presentMicroseconds, 50)),
                 static_cast<long long>(Percentile(m_presentMicroseconds, 90)));
    std::fprintf(file, "span_us %lld\n", static_cast<long long>(m_lastPresentUs - m_firstPresentUs));
    std::fprintf(file, "client %dx%d\nfilter %s\n", m_clientWidth, m_clientHeight, m_filter.c_str());
    for (const KeyPress& key : m_keys)
    {
        std::fprintf(file, "key %u frame %llu checksum %016llx\n", key.virtualKey,
                     static_cast<unsigned long long>(key.frame), static_cast<unsigned long long>(key.checksum));
    }
    for (const Watched& watched : m_watched)
    {
        std::fprintf(file, "frame %llu checksum %016llx painted %d late %d\n",
                     static_cast<unsigned long long>(watched.frame), static_cast<unsigned long long>(watched.checksum),
                     watched.painted ? 1 : 0, watched.late ? 1 : 0);
    }
    std::fclose(file);
    if (!m_consoleText.empty())
    {
        const std::string consolePath = m_folder + "/console.txt";
        if (FILE* console = std::fopen(consolePath.c_str(), "w"))
        {
            std::fwrite(m_consoleText.data(), 1, m_consoleText.size(), console);
            std::fclose(console);
        }
    }
    if (m_lastFrameKept || m_lastFrame)
    {
        const FrameView last = m_lastFrameKept ? m_keptFrame.View() : m_lastFrame();
        if (last.pixels != nullptr)
        {
            std::string error;
            if (!WritePng(m_folder + "/last-frame.png", last, &error))
            {
                std::fprintf(stderr, "desktop probe: %s\n", error.c_str());
            }
        }
    }
}
} // namespace portable::gtk
