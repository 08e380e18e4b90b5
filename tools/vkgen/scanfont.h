// The scanned fonts "font.png" and "capsfont.png": glyphs in rows, one empty column apart, in
// the order of the engine's letter lists.
#pragma once

#include <string>

#include "image.h"

namespace scanfont
{
// The engine's letter lists, in image order.
extern const char* const kFontLetters;
extern const char* const kCapsLetters;
// Height of a glyph row in each image.
constexpr int kFontRow = 19;
constexpr int kCapsRow = 26;

// "font.png": DejaVu Sans, 19-pixel rows; false with a message when the font is missing.
bool BuildFont(Image* out);
// "capsfont.png": DejaVu Sans Bold in capitals, the lower-case letters as small capitals,
// 26-pixel rows.
bool BuildCapsFont(Image* out);
} // namespace scanfont
