// Level pictures from rows of characters, written through libpng.
#include "levelfixture.h"

#include <cstdio>
#include <png.h>

namespace vktest
{
namespace
{
// Colours start as opaque black, so a wall needs no assignment and the other known characters set
// only the channels that differ.
void PixelFor(char c, unsigned char* out)
{
    unsigned char r = 0, g = 0, b = 0, a = 255;
    switch (c)
    {
    case '#': break;
    case '.':
    case ' ': r = g = b = 255; break;
    case 'g': g = 255; break;
    case '%': r = 255, g = 144; break;
    case 'L': r = 85, g = 47; break;
    case 'E': b = 255; break;
    case 'X': r = 255; break;
    case '+': r = 255, g = 21, b = 241; break;
    case '^': r = 47, g = 255, b = 255; break;
    default:
        // A unit's type is carried in the red channel, so '7' becomes (7, 131, 5, 255); an
        // unlisted character keeps black but gets alpha 0.
        if (c >= '0' && c <= '9')
            r = static_cast<unsigned char>(c - '0'), g = 131, b = 5;
        else
            a = 0;
        break;
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}
} // namespace

std::vector<unsigned char> LevelPixels(const std::vector<std::string>& rows)
{
    // The first row fixes the width: longer rows are cut off there, and shorter ones keep the zero
    // fill, which reads as transparent pixels.
    size_t width = rows.empty() ? 0 : rows[0].size();
    std::vector<unsigned char> pixels(width * rows.size() * 4, 0);
    // With rows 3 wide, x = 1, y = 2 starts at byte (2 * 3 + 1) * 4 = 28.
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < width && x < rows[y].size(); x++)
            PixelFor(rows[y][x], &pixels[(y * width + x) * 4]);
    return pixels;
}

// The buffer must hold at least width * height * 4 bytes, since rows are read straight from it
// without a size check.
bool WriteRgbaPng(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& rgba)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    // A libpng error jumps back here with a nonzero value, skipping the block, so ok stays false
    // and the cleanup below still runs.
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; y++)
            png_write_row(png, const_cast<unsigned char*>(&rgba[y * width * 4]));
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return ok;
}

bool WriteLevelPng(const std::string& path, const std::vector<std::string>& rows)
{
    // Must match the width LevelPixels takes from the first row. An empty list gives 0 x 0, which
    // libpng rejects, so the result is false.
    int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    return WriteRgbaPng(path, width, static_cast<int>(rows.size()), LevelPixels(rows));
}
} // namespace vktest
