// Helpers of the font GL tests: PNG files written from pixel buffers, the extent of drawn ink,
// and third-party files copied into a test folder.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glfixture.h"

namespace fonttest
{
// Writes 8-bit pixels as a PNG: 4 channels (RGBA), 3 (RGB) or 1 (grey). False on any error.
inline bool WritePng(const std::string& path, int width, int height, int channels,
                     const std::vector<unsigned char>& pixels)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        int type = channels == 4   ? PNG_COLOR_TYPE_RGBA
                   : channels == 3 ? PNG_COLOR_TYPE_RGB
                                   : PNG_COLOR_TYPE_GRAY;
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, type, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; y++)
            png_write_row(png, const_cast<unsigned char*>(&pixels[y * width * channels]));
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return ok;
}

// Bounding box of the pixels in a window region whose chosen channel exceeds a threshold.
struct InkBox
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // inclusive; empty when right < 0
    bool Empty() const { return right < 0; }
    int Width() const { return Empty() ? 0 : right - left + 1; }
    int Height() const { return Empty() ? 0 : bottom - top + 1; }
};

// Scans the region x0 <= x < x1, y0 <= y < y1 (top-left origin) with one read-back.
inline InkBox FindInk(int x0, int y0, int x1, int y1, int channel = 0, int threshold = 128)
{
    const int w = x1 - x0, h = y1 - y0;
    std::vector<unsigned char> pixels(w * h * 4);
    glFinish();
    glReadPixels(x0, 768 - y1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    InkBox box;
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++)
        {
            // Rows come bottom first.
            unsigned char v = pixels[(row * w + col) * 4 + channel];
            if (v <= threshold)
                continue;
            int x = x0 + col, y = y1 - 1 - row;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// The bytes of a file in the shared third-party folder.
inline std::string ReadThirdParty(const std::string& relative)
{
    std::ifstream in(vktest::TestDataPath(relative), std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace fonttest
