// Broken and hostile BMFont descriptors beyond the format errors of the parser's own tests:
// bytes that no font tool writes (NUL, binary junk), cuts at any point, absurd numbers. Each
// either parses into a font that lays out safely or ends with the designed report naming
// the broken part of the descriptor.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tempdir.h"
#include "text/bmfont.h"

namespace
{
const std::string kInfo = "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1\n";

std::string Common(const std::string& pages, const std::string& scaleW = "256")
{
    return "common lineHeight=32 base=26 scaleW=" + scaleW + " scaleH=256 pages=" + pages +
           " packed=0 alphaChnl=1 redChnl=0 greenChnl=0 blueChnl=0\n";
}

const std::string kCharA = "char id=65 x=1 y=2 width=10 height=12 xoffset=0 yoffset=3 "
                           "xadvance=11 page=0 chnl=15\n";

std::string Report(const char* what)
{
    return std::string("\nAssertion '") + what + "' failed at src/bmfont:[0-9]+ in BmFont";
}

class BadFontTest : public testing::Test
{
protected:
    BadFontTest() : mScope(mDir.Path()) {}

    vktest::TempDir mDir;
    vktest::ConfigFolderScope mScope;
};
using BadFontDeathTest = BadFontTest;
} // namespace

// A NUL byte right after the opening quote once left an empty name, and removing its "closing
// quote" wrote before the buffer (found by the descriptor fuzzer).
TEST_F(BadFontDeathTest, NulBytesInThePageNameArePageHeaderErrors)
{
    const std::string names[] = {
        std::string("\0abc.png\"", 9),
        std::string("ab\0c.png\"", 9),
        std::string("abc.png\"\0", 9),
    };
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name.size());
        mDir.Write("nul.fnt",
                   kInfo + Common("1") + "page id=0 file=\"" + name + "\nchars count=0\n");
        EXPECT_DEATH(BmFont("nul.fnt"), Report("Invalid font file: page header"));
    }
}

TEST_F(BadFontDeathTest, CutsAndJunkEndWithTheReportOfTheLineTheyBreak)
{
    // Without a page, so that no texture is needed; the page line is cut in its own rows.
    const std::string full = kInfo + Common("0") + "chars count=1\n" + kCharA;
    const std::string withPage = kInfo + Common("1") + "page id=0 file=\"p.png\"\n";
    const size_t common = kInfo.size();
    const size_t page = withPage.find("page id");
    const size_t chars = full.find("chars count");
    const size_t glyph = full.find("char id");
    struct Case
    {
        const char* what;
        std::string contents;
        const char* report;
    };
    const Case cases[] = {
        {"info line only", kInfo, "Invalid font file: common header"},
        {"cut inside the common line", full.substr(0, common + 40),
         "Invalid font file: common header"},
        {"cut before the page line", withPage.substr(0, page), "Invalid font file: page header"},
        {"cut inside the page name", withPage.substr(0, page + 16),
         "Invalid font file: page header"},
        {"cut before the chars line", full.substr(0, chars), "Invalid font file: chars header"},
        {"cut before the glyph line", full.substr(0, glyph), "Invalid font file: char header"},
        {"cut inside the glyph line", full.substr(0, glyph + 30), "Invalid font file: char header"},
        {"binary junk", std::string("\x89\x00\xff\xfe\x01\x02garbage\n\x00\x00", 16),
         "Invalid font file: common header"},
        {"an image instead of a descriptor", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
         "Invalid font file: common header"},
        // The info line is read into 255 characters; the rest of a longer one is taken for
        // the common line.
        {"info line over 255 characters",
         "info face=\"" + std::string(300, 'F') + "\"\n" + Common("0") + "chars count=0\n",
         "Invalid font file: common header"},
        {"glyph count beyond the glyph lines",
         kInfo + Common("0") + "chars count=2000000000\n" + kCharA,
         "Invalid font file: char header"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mDir.Write("cut.fnt", c.contents);
        EXPECT_DEATH(BmFont("cut.fnt"), Report(c.report));
    }
}

TEST_F(BadFontDeathTest, AFolderInPlaceOfTheDescriptorIsACommonHeaderError)
{
    mDir.Write("folder.fnt/inside", "x");
    EXPECT_DEATH(BmFont("folder.fnt"), Report("Invalid font file: common header"));
}

// Numbers no font tool writes but that the format allows: the font loads, and laying out any
// text stays inside the glyph table and the buffers.
TEST_F(BadFontTest, AbsurdButWellFormedNumbersLoadAndLayOutSafely)
{
    struct Case
    {
        const char* what;
        std::string contents;
        int glyphs; // how many of the codes 1 to 255 have an advance
    };
    const Case cases[] = {
        {"negative page count", kInfo + Common("-3") + "chars count=1\n" + kCharA, 1},
        {"negative glyph count", kInfo + Common("0") + "chars count=-7\n" + kCharA, 0},
        {"glyph ids outside 0 to 255",
         kInfo + Common("0") + "chars count=3\n" +
             "char id=-2147483648 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=5 "
             "page=0 chnl=0\n" +
             "char id=2147483647 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=5 "
             "page=0 chnl=0\n" +
             kCharA,
         1},
        {"extreme metrics",
         kInfo + Common("0", "1") + "chars count=1\n" +
             "char id=66 x=-2147483648 y=2147483647 width=2147483647 height=-2147483648 "
             "xoffset=2147483647 yoffset=-2147483648 xadvance=2147483647 page=9 chnl=9\n",
         1},
    };
    std::string every;
    for (int c = 1; c < 256; c++)
        every += static_cast<char>(c);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mDir.Write("odd.fnt", c.contents);
        std::unique_ptr<BmFont> font(new BmFont("odd.fnt"));
        EXPECT_EQ(*font->mTexture, nullptr);
        int withAdvance = 0;
        for (int code = 1; code < 256; code++)
            withAdvance += font->mChars[code].xadvance != 0 ? 1 : 0;
        EXPECT_EQ(withAdvance, c.glyphs);

        BmCompiledText text(font.get());
        text.mText = every;
        text.Prepare();
        EXPECT_EQ(text.mVertices.size(), 12u * every.size());
        text.MeasureWidth(every.c_str(), static_cast<int>(every.size()));
    }
}
