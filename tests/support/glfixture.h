// Test helper: one real SDL window with the program's GL attributes, the System's resource
// manager and the standard programs, plus pixel read-back in window coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Tests that draw read third-party inputs too (TestDataPath).
#include "testenv.h"

class System;

namespace vktest
{
// An RGBA8 pixel as read back from the window.
struct Pixel
{
    uint8_t r, g, b, a;
};

// Opens the window (1280 x 768, as the program does) on first use, builds a System (and with
// it Resources::I), sets up the pixel projection and blending, and loads the shader programs.
// Later calls return the same System. Fails the test when there is no display.
System* EnsureGl();
// Clears the window to transparent black.
void ClearWindow();
// Reads one pixel; (0, 0) is the top-left corner of the window.
Pixel ReadPixel(int x, int y);
// Reads a rectangle of pixels, row by row from the top; (x, y) is its top-left corner.
std::vector<Pixel> ReadRegion(int x, int y, int width, int height);
// Whether a pixel is (nearly) the given colour, channel by channel within tolerance.
bool PixelNear(Pixel p, int r, int g, int b, int tolerance = 8);
// Saves the window as a PNG (for looking at a failure).
void SaveWindow(const std::string& path);

// The whole content of a file, or an empty string when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// A PNG (8 bits per channel, colour type PNG_COLOR_TYPE_GRAY, _GRAY_ALPHA, _RGB or _RGBA)
// encoded in memory from tightly packed rows, top row first; interlaced on request.
std::string EncodePng(int width, int height, int colorType, const std::vector<uint8_t>& pixels,
                      bool interlaced = false);
} // namespace vktest

// Base for tests that draw: makes sure GL is up and the window is clear before each test.
class GlTest : public ::testing::Test
{
protected:
    void SetUp() override;
    System* mSystem = nullptr;
};
