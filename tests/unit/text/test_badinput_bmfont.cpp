// Broken and hostile BMFont descriptors beyond the format errors of the parser's own tests:
// bytes that no font tool writes (NUL, binary junk), cuts at any point, absurd numbers. Each
// either parses into a font that lays out safely or ends with the designed report naming
// the broken part of the descriptor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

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

// A folder is no file (a named pipe would block the open, a device may never end): with no
// descriptor anywhere, the open fails.
TEST_F(BadFontDeathTest, AFolderInPlaceOfTheDescriptorIsNoFile)
{
    mDir.Write("folder.fnt/inside", "x");
    EXPECT_DEATH(BmFont("folder.fnt"), Report("Failed to open bm font file"));
}

// A working directory whose "assets/" holds a shipped copy of a font, for the fallback cases.
class ShippedFontTest : public BadFontTest
{
protected:
    void SetUp() override
    {
        char* cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        mOldCwd = cwd;
        free(cwd);
        ASSERT_EQ(chdir(mWork.Path().c_str()), 0);
    }
    void TearDown() override { EXPECT_EQ(chdir(mOldCwd.c_str()), 0); }

    vktest::TempDir mWork;
    std::string mOldCwd;
};
using ShippedFontDeathTest = ShippedFontTest;

// A broken descriptor of the per-user folder once ended the process even with a good shipped
// font. It is named with the broken part, and the shipped font is used.
TEST_F(ShippedFontTest, ABrokenPerUserFontGivesTheShippedFont)
{
    mWork.Write("assets/mod.fnt", kInfo + Common("0") + "chars count=1\n" + kCharA);
    const std::pair<std::string, const char*> cases[] = {
        {"", "Invalid font file: common header"},
        {"junk\n", "Invalid font file: common header"},
        {kInfo + Common("1") + "page id=0\n", "Invalid font file: page header"},
        {kInfo + Common("1") + "page id=1 file=\"p.png\"\n", "Invalid font file: multiple pages"},
        {kInfo + Common("0"), "Invalid font file: chars header"},
        {kInfo + Common("0") + "chars count=2\n" + kCharA, "Invalid font file: char header"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.second);
        mDir.Write("mod.fnt", c.first);
        testing::internal::CaptureStderr();
        BmFont font("mod.fnt");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string("Cannot use font mod.fnt from the per-user folder (") +
                           c.second + "); using the shipped font\n");
        EXPECT_EQ(font.lineHeight, 32);
        EXPECT_EQ(font.mChars[65].xadvance, 11);
        EXPECT_EQ(font.mChars[66].xadvance, 0);
    }
    // A good per-user font is used as it is, quietly.
    mDir.Write("mod.fnt", kInfo + Common("0", "128") + "chars count=0\n");
    testing::internal::CaptureStderr();
    BmFont font("mod.fnt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(font.scaleW, 128);
    EXPECT_EQ(font.mChars[65].xadvance, 0);
}

// The shipped font has nothing to fall back on: the report of the broken part, after a line
// that names the file.
TEST_F(ShippedFontDeathTest, ABrokenShippedFontIsNamedAndEndsWithItsReport)
{
    mWork.Write("assets/mod.fnt", "junk\n");
    EXPECT_DEATH(BmFont("mod.fnt"), "Font file mod.fnt: Invalid font file: common header\n" +
                                        Report("Invalid font file: common header"));
    mDir.Write("mod.fnt", kInfo + Common("0"));
    EXPECT_DEATH(BmFont("mod.fnt"),
                 "Cannot use font mod.fnt from the per-user folder \\(Invalid font file: chars "
                 "header\\); using the shipped font\nFont file mod.fnt: Invalid font file: "
                 "common header\n" +
                     Report("Invalid font file: common header"));
    // A file in no place: the places tried come between the line and the report.
    EXPECT_DEATH(BmFont("gone.fnt"),
                 "Font file gone.fnt: Failed to open bm font file\n"
                 "Looked for gone.fnt in: [^\n]*/gone.fnt, assets/gone.fnt[^\n]*\n" +
                     Report("Failed to open bm font file"));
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
        {"glyph ids that are no code point",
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
