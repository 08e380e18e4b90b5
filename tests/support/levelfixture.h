// Test helper: level images drawn as rows of characters and written as real PNG files.
#pragma once

#include <string>
#include <vector>

namespace vktest
{
// One character per tile:
//   '#' wall (black)      '.' or ' ' floor (white)   'g' second floor (green)   '%' orange floor
//   'L' door (brown)      'E' entry door (blue)      'X' secret (red)           '+' medkit (magenta)
//   '^' camera (cyan)     '0'..'9' a unit of that type on floor
// Any other character is a fully transparent pixel.
// Returns the RGBA bytes of the picture, rows top first.
std::vector<unsigned char> LevelPixels(const std::vector<std::string>& rows);
// Writes an 8-bit RGBA PNG of the picture to path.
bool WriteLevelPng(const std::string& path, const std::vector<std::string>& rows);
// Writes any RGBA pixel buffer as an 8-bit RGBA PNG.
bool WriteRgbaPng(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& rgba);
} // namespace vktest
