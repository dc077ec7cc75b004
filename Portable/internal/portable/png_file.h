// Reading and writing 8-bit RGB PNG files (libpng) for frames of 32-bit X8R8G8B8 pixels: the
// headless presenter writes captured frames with it, tests read golden images back.
#pragma once

#include "portable/presenter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace portable
{
// An owned image of X8R8G8B8 pixels, rows top to bottom, no padding (pitch == width).
struct Image32
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    FrameView View() const { return FrameView{pixels.data(), width, height, width}; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// Writes the frame as an 8-bit RGB PNG (the X byte is dropped), replacing path only once the
// whole file is written (portable/output_files.h: a failed write leaves what was there). Returns
// false, with the reason in *error when given, if the file cannot be written or the frame is empty.
bool WritePng(const std::string& path, const FrameView& frame, std::string* error = nullptr);

// Reads a PNG of any colour type and depth into opaque X8R8G8B8 pixels (alpha is dropped,
// X is 0xFF). Returns false, with a reason in *error when given, on failure.
bool ReadPng(const std::string& path, Image32* image, std::string* error = nullptr);
} // namespace portable
