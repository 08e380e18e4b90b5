// Decoding UTF-8 for the text layout: every well-formed length and its boundaries, and each
// kind of malformed sequence answered with kUtf8Invalid over the bytes it spans.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text/utf8.h"

namespace
{
const char32_t kBad = kUtf8Invalid;

// Each step of decoding: what came out and how many bytes it took.
using Steps = std::vector<std::pair<char32_t, size_t>>;

// Walks the whole string from index 0, one call per step, so the widths of the returned steps add
// up to the string's size unless the check in the loop ends it early. An empty string gives no
// steps.
Steps Decode(const std::string& bytes)
{
    Steps steps;
    size_t i = 0;
    while (i < bytes.size())
    {
        size_t before = i;
        char32_t code = utf8_DecodeNext(bytes.data(), bytes.size(), &i);
        // Each call must take at least one byte and stay within the text. ADD_FAILURE does not
        // leave the function, so the break is what prevents an endless loop when the index stands
        // still.
        if (i <= before || i > bytes.size())
        {
            ADD_FAILURE() << "index moved from " << before << " to " << i;
            break;
        }
        steps.emplace_back(code, i - before);
    }
    return steps;
}
} // namespace

// A malformed step spans the longest run that could still begin a character, and decoding resumes
// at the byte that broke it. F0 9F 98 is thus one step of three bytes, while in E0 80 AF the 80
// cannot follow E0, so each byte is a step of its own.
TEST(Utf8, DecodesEachCharacterOrMarksTheMalformedBytes)
{
    struct Case
    {
        const char* what;
        // Holds its own length, so a 0 byte can stand inside the text; such cases pass the size
        // explicitly, as a plain literal would end there.
        std::string bytes;
        Steps steps;
    };
    // Some literals are split because a hex escape takes every hex digit after it: "\x80" directly
    // followed by b would be read as one escape.
    const Case cases[] = {
        {"ASCII", "Az~", {{'A', 1}, {'z', 1}, {'~', 1}}},
        {"a 0 byte is a character", std::string("a\0b", 3), {{'a', 1}, {0, 1}, {'b', 1}}},
        {"middle dot", "\xC2\xB7", {{0xB7, 2}}},
        {"rightwards arrow", "\xE2\x86\x92", {{0x2192, 3}}},
        {"the hint's separators",
         "s \xC2\xB7 O \xE2\x86\x92 A",
         {{'s', 1},
          {' ', 1},
          {0xB7, 2},
          {' ', 1},
          {'O', 1},
          {' ', 1},
          {0x2192, 3},
          {' ', 1},
          {'A', 1}}},
        {"four bytes", "\xF0\x9F\x98\x80", {{0x1F600, 4}}},
        {"two-byte bounds", "\xC2\x80\xDF\xBF", {{0x80, 2}, {0x7FF, 2}}},
        {"three-byte bounds", "\xE0\xA0\x80\xEF\xBF\xBF", {{0x800, 3}, {0xFFFF, 3}}},
        {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {{0xD7FF, 3}, {0xE000, 3}}},
        {"four-byte bounds", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {{0x10000, 4}, {0x10FFFF, 4}}},
        {"lone continuation byte",
         "a\x80"
         "b",
         {{'a', 1}, {kBad, 1}, {'b', 1}}},
        {"run of continuation bytes", "\x86\x92", {{kBad, 1}, {kBad, 1}}},
        {"cut off by ASCII",
         "\xE2\x86"
         "A",
         {{kBad, 2}, {'A', 1}}},
        {"cut off by a new lead byte", "\xE2\xC2\xB7", {{kBad, 1}, {0xB7, 2}}},
        {"cut off by the end, two of three", "\xE2\x86", {{kBad, 2}}},
        {"cut off by the end, one of two", "\xC2", {{kBad, 1}}},
        {"cut off by the end, three of four", "\xF0\x9F\x98", {{kBad, 3}}},
        {"cut off by a 0 byte", std::string("\xE2\0\x92", 3), {{kBad, 1}, {0, 1}, {kBad, 1}}},
        {"overlong two bytes", "\xC0\xAF", {{kBad, 1}, {kBad, 1}}},
        {"overlong two bytes, C1", "\xC1\xBF", {{kBad, 1}, {kBad, 1}}},
        {"overlong three bytes", "\xE0\x80\xAF", {{kBad, 1}, {kBad, 1}, {kBad, 1}}},
        {"overlong four bytes", "\xF0\x80\x80\xAF", {{kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}}},
        {"surrogate", "\xED\xA0\x80", {{kBad, 1}, {kBad, 1}, {kBad, 1}}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {{kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}}},
        {"lead bytes of nothing", "\xF5\xFE\xFF", {{kBad, 1}, {kBad, 1}, {kBad, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes), c.steps);
    }
}

TEST(Utf8, StopsAtTheGivenLength)
{
    // The arrow's bytes follow in memory, but only the first two are the text.
    const char* text = "\xE2\x86\x92";
    for (size_t length = 1; length <= 3; length++)
    {
        SCOPED_TRACE(length);
        size_t i = 0;
        char32_t code = utf8_DecodeNext(text, length, &i);
        // At length 2 a decoder that read past the end would find 0x92 and return the arrow
        // instead of kBad.
        EXPECT_EQ(code, length == 3 ? 0x2192 : kBad);
        // The cut-off bytes form one step, so the index lands on the length in all three rounds.
        EXPECT_EQ(i, length);
    }
}
