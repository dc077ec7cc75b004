// The drawings of text kept for drawing the same text again (font_text_cache.h): the pixels a
// drawing changed, kept as runs and copied back when the same drawing comes again.
#include "font_text_cache.h"

#include <algorithm>
#include <cstring>

namespace portable
{
namespace font
{
namespace
{
constexpr int64_t kLongestGap = 16;

// Grows the last band by the box if it lies in the same band of rows, else starts a new band.
void AddToBand(std::vector<Box>& bands, const Box& box)
{
    const int64_t band = box.top / TextDrawing::kBandRows;
    if (!bands.empty() && bands.back().top / TextDrawing::kBandRows == band)
    {
        Box& last = bands.back();
        last = Box{std::min(last.left, box.left), last.top, std::max(last.right, box.right),
                   std::max(last.bottom, box.bottom)};
        return;
    }
    bands.push_back(box);
}
} // namespace

bool TextDrawingKey::operator==(const TextDrawingKey& other) const
{
    return rect.left == other.rect.left && rect.top == other.rect.top && rect.right == other.rect.right &&
           rect.bottom == other.rect.bottom && format == other.format && colour == other.colour &&
           surfaceWidth == other.surfaceWidth && surfaceHeight == other.surfaceHeight && text == other.text;
}

const TextDrawing* TextDrawingCache::Find(const TextDrawingKey& key)
{
    const auto found =
        std::find_if(m_drawings.begin(), m_drawings.end(), [&](const TextDrawing& d) { return d.key == key; });
    if (found == m_drawings.end())
    {
        return nullptr;
    }
    std::rotate(found, found + 1, m_drawings.end());
    return &m_drawings.back();
}

void TextDrawingCache::Keep(const TextDrawingKey& key, uint32_t background, const Surface32& surface,
                            const Box& touched)
{
    if (surface.width != key.surfaceWidth || surface.height != key.surfaceHeight)
    {
        return;
    }
    TextDrawing drawing;
    drawing.key = key;
    drawing.background = background;
    drawing.touched =
        Box{std::max<int64_t>(touched.left, 0), std::max<int64_t>(touched.top, 0),
            std::min<int64_t>(touched.right, surface.width), std::min<int64_t>(touched.bottom, surface.height)};
    for (int64_t y = drawing.touched.top; y < drawing.touched.bottom; ++y)
    {
        const uint32_t* row = surface.pixels + y * surface.pitch;
        for (int64_t x = drawing.touched.left; x < drawing.touched.right;)
        {
            if (row[x] == background)
            {
                ++x;
                continue;
            }
            // A run takes in short stretches of background: they hold the background already,
            // and a few longer copies cost less than many short ones.
            int64_t end = x + 1;
            for (int64_t gap = 0; end + gap < drawing.touched.right && gap <= kLongestGap;)
            {
                if (row[end + gap] != background)
                {
                    end += gap + 1;
                    gap = 0;
                }
                else
                {
                    ++gap;
                }
            }
            drawing.runs.push_back(TextDrawing::Run{static_cast<int>(x), static_cast<int>(y), drawing.pixels.size(),
                                                    static_cast<size_t>(end - x)});
            AddToBand(drawing.bands, Box{x, y, end, y + 1});
            drawing.pixels.insert(drawing.pixels.end(), row + x, row + end);
            x = end;
        }
    }
    const auto same =
        std::find_if(m_drawings.begin(), m_drawings.end(), [&](const TextDrawing& d) { return d.key == key; });
    if (same != m_drawings.end())
    {
        m_drawings.erase(same);
    }
    else if (m_drawings.size() >= kCapacity)
    {
        m_drawings.erase(m_drawings.begin());
    }
    m_drawings.push_back(std::move(drawing));
}

void TextDrawingCache::Replay(const TextDrawing& drawing, const Surface32& surface)
{
    if (surface.width != drawing.key.surfaceWidth || surface.height != drawing.key.surfaceHeight)
    {
        return;
    }
    for (const TextDrawing::Run& run : drawing.runs)
    {
        std::memcpy(surface.pixels + static_cast<size_t>(run.y) * static_cast<size_t>(surface.pitch) + run.x,
                    drawing.pixels.data() + run.first, run.count * sizeof(uint32_t));
    }
}
} // namespace font
} // namespace portable
