// Helpers of the font GL tests: the extent of drawn ink, and the bytes of third-party files.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glfixture.h"

namespace fonttest
{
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
