// The distance-field font "stardos_stencil_bold_314.fnt" and its page image, rendered from a
// freely licensed outline font with FreeType.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dffont
{
// What the font build produced: the descriptor text and the page picture.
struct Result
{
    std::string descriptor;    // the .fnt text, info line to last char line
    int pageWidth, pageHeight; // in pixels
    std::vector<uint8_t> page; // RGBA, rows top first: rgb white, the field in alpha
    int spread;                // font pixels from the outline to alpha 0 or 255
};

// Where the outline font comes from (Debian's fonts-allerta package), and the font that fills
// in the few characters it lacks (fonts-dejavu-core).
extern const char* const kFontPath;
extern const char* const kFallbackPath;
// Name of the page image, as the descriptor's page line gives it.
extern const char* const kPageName;

// Renders printable ASCII (32 to 126), the middle dot (U+00B7) and the rightwards arrow
// (U+2192) at 314 pixels per em into one page of one sample per 2 x 2 font pixels, with every
// metric in font pixels and the character ids as code points; false with a message on
// standard error when the font cannot be read.
bool Build(Result* out);
// The same with one sample per `step` x `step` font pixels (1 or 2): the same metrics, the
// page `step` times smaller than stated. Step 1 is the reference the shipped page is tested
// against.
bool Build(Result* out, int step);
} // namespace dffont
