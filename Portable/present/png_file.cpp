// PNG files through libpng's simplified interface (no setjmp error handling needed), written
// whole or not at all (portable/output_files.h).
#include "portable/png_file.h"

#include "portable/output_files.h"

#include <png.h>

#include <cstring>

namespace portable
{
namespace
{
void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
    {
        *error = text;
    }
}
} // namespace

bool WritePng(const std::string& path, const FrameView& frame, std::string* error)
{
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width)
    {
        SetError(error, "empty frame");
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3);
    for (int y = 0; y < frame.height; ++y)
    {
        const uint32_t* row = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
        unsigned char* out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width) * 3;
        for (int x = 0; x < frame.width; ++x)
        {
            out[3 * x + 0] = static_cast<unsigned char>(row[x] >> 16);
            out[3 * x + 1] = static_cast<unsigned char>(row[x] >> 8);
            out[3 * x + 2] = static_cast<unsigned char>(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB;
    // Made in memory and written through a temporary file, so that a write that fails (a full
    // disk) leaves whatever was at path before: libpng's own file writer removes the file.
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr))
    {
        SetError(error, "cannot encode " + path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    std::vector<unsigned char> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr))
    {
        SetError(error, "cannot encode " + path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    std::string why;
    if (!ReplaceFile(path, encoded.data(), size, why))
    {
        SetError(error, why);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Image32* result, std::string* error)
{
    if (result == nullptr)
    {
        SetError(error, "no image to read into");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        SetError(error, "cannot read " + path + ": " + image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    {
        SetError(error, "cannot decode " + path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    result->width = static_cast<int>(image.width);
    result->height = static_cast<int>(image.height);
    result->pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < result->pixels.size(); ++i)
    {
        result->pixels[i] =
            0xFF000000u | (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    }
    return true;
}
} // namespace portable
