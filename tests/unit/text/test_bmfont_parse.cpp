// BMFont descriptors without a page image: what is read, what is refused and with which
// report, and the layout of text in the parsed glyph table (no GL needed).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tempdir.h"
#include "testenv.h"
#include "text/bmfont.h"

namespace
{
// A plain pointer, so it can only be joined to a std::string: `kInfo + Common(...)` compiles, but
// two literals in a row do not, which is why some cases below wrap their text in std::string().
const char* kInfo = "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1\n";

// The key order is part of the format: the "keys out of order" case below swaps two of these keys
// and is refused. With pages=0 the chars line must follow directly; with pages=1 a page line has
// to come first.
std::string Common(int lineHeight, int base, int scaleW, int scaleH, int pages)
{
    std::ostringstream s;
    s << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << scaleW
      << " scaleH=" << scaleH << " pages=" << pages
      << " packed=0 alphaChnl=1 redChnl=0 greenChnl=0 blueChnl=0\n";
    return s.str();
}

// The runs of two and three spaces are deliberate: each test that uses this helper also checks
// that padded columns are read. Page 0 and chnl 15 are fixed, as no test here varies them.
std::string Char(int id, int x, int y, int w, int h, int xoff, int yoff, int adv)
{
    std::ostringstream s;
    s << "char id=" << id << "   x=" << x << "  y=" << y << " width=" << w << " height=" << h
      << " xoffset=" << xoff << " yoffset=" << yoff << " xadvance=" << adv << " page=0  chnl=15\n";
    return s.str();
}

// A font folder set as the configuration folder, so that names resolve into it.
class BmFontFiles : public ::testing::Test
{
protected:
    // The scope is built from the folder's path, so mDir has to exist first; the declaration order
    // of the members below ensures this.
    BmFontFiles() : mScope(mDir.Path()) {}

    // Writes the descriptor and parses it (the font is owned by the test).
    BmFont* Load(const std::string& contents, const char* name = "test.fnt")
    {
        // The bare name is enough for the constructor below, because mScope makes it resolve into
        // mDir. Calling Load again with the same name replaces the file.
        mDir.Write(name, contents);
        // The new font is parsed before the previous one is deleted. A pointer from an earlier
        // Load dangles after this line, and so does the one held by a text object built on it.
        mFont.reset(new BmFont(name));
        return mFont.get();
    }
    // Copies a third-party descriptor into the folder under its own name.
    void CopyThirdParty(const std::string& relative, const std::string& name)
    {
        // Binary mode keeps the line ends of the foreign file as they are, so the parser sees the
        // bytes the other tool wrote.
        std::ifstream in(vktest::TestDataPath(relative), std::ios::binary);
        // A failed ASSERT leaves this helper only, not the test that called it. The test is marked
        // as failed but runs on with whatever the folder already holds under that name.
        ASSERT_TRUE(in.good()) << relative;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        mDir.Write(name, bytes.str());
    }

    // Members are destroyed in reverse order: the font first, then the scope, then the folder.
    // Moving mScope above mDir would hand it the path of a folder that is not yet constructed.
    vktest::TempDir mDir;
    vktest::ConfigFolderScope mScope;
    std::unique_ptr<BmFont> mFont;
};

// Records where the virtual Draw was asked to put the text origin.
template <class Base> class RecordingText : public Base
{
public:
    using Base::Base;
    // DrawCentered works out the origin and passes it to this virtual method, so replacing Draw
    // exposes the result without any GL call.
    void Draw(Vector position) override { drawnAt.push_back(position); }
    std::vector<Vector> drawnAt;
};
} // namespace

TEST_F(BmFontFiles, ReadsHeaderAndCharactersWithCrlfAndRepeatedSpaces)
{
    // Code 66 is listed twice, and both lines count towards the 4. The kerning lines come after
    // the counted characters and must not disturb what was read.
    std::string text = kInfo + Common(100, 80, 256, 128, 0) + "chars count=4\n" +
                       Char(65, 10, 20, 30, 40, -2, 5, 33) + Char(200, 1, 2, 3, 4, 5, 6, 7) +
                       Char(66, 0, 0, 1, 1, 0, 0, 1) + Char(66, 50, 60, 12, 14, 1, 2, 13) +
                       "kernings count=1\nkerning first=65 second=66 amount=-3\n";
    // The same text with CR LF ends: a carriage return left over at the end of a line must not
    // break the match of the next one.
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    BmFont* font = Load(crlf);

    EXPECT_EQ(font->lineHeight, 100);
    EXPECT_EQ(font->base, 80);
    EXPECT_EQ(font->scaleW, 256);
    EXPECT_EQ(font->scaleH, 128);
    EXPECT_EQ(font->pages, 0);
    EXPECT_EQ(font->alphaChnl, 1);
    EXPECT_FLOAT_EQ(font->mTextureScale, 1);
    EXPECT_EQ(*font->mTexture, nullptr);

    const BmChar& a = font->mChars[65];
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(a.width, 30);
    EXPECT_EQ(a.height, 40);
    EXPECT_EQ(a.xoffset, -2);
    EXPECT_EQ(a.yoffset, 5);
    EXPECT_EQ(a.xadvance, 33);
    EXPECT_EQ(a.page, 0);
    EXPECT_EQ(a.chnl, 15);
    EXPECT_EQ(font->mChars[200].xadvance, 7);
    // The later line of a repeated id wins.
    EXPECT_EQ(font->mChars[66].x, 50);
    EXPECT_EQ(font->mChars[66].xadvance, 13);
    // Unlisted codes stay all zeros.
    EXPECT_EQ(font->mChars[67].width, 0);
    EXPECT_EQ(font->mChars[67].xadvance, 0);
}

TEST_F(BmFontFiles, CharIdsAreCodePointsAndOthersAreSkipped)
{
    // The count of 7 covers the skipped lines too. Ids -1 and 0x110000 use up a line each without
    // storing a glyph; if they were not counted, the reader would look for more lines than there
    // are.
    BmFont* font =
        Load(kInfo + Common(10, 8, 64, 64, 0) + "chars count=7\n" + Char(-1, 1, 1, 1, 1, 1, 1, 91) +
             Char(256, 1, 1, 1, 1, 1, 1, 92) + Char(100000, 1, 1, 1, 1, 1, 1, 93) +
             Char(255, 1, 1, 1, 1, 1, 1, 94) + Char(0x10FFFF, 1, 1, 1, 1, 1, 1, 95) +
             Char(0x110000, 1, 1, 1, 1, 1, 1, 96) + Char(256, 1, 1, 1, 1, 1, 1, 97));
    EXPECT_EQ(font->mChars[255].xadvance, 94);
    // Advances 91 to 97 tell the lines apart. Any value found here would mean that an id outside
    // the table, such as -1 or 256, had been written into it.
    for (int c = 0; c < 255; c++)
        EXPECT_EQ(font->mChars[c].xadvance, 0) << "code " << c;
    // Ids above 255 are kept (a repeated one replaced), up to the last code point.
    EXPECT_EQ(font->GetChar(256).xadvance, 97);
    EXPECT_EQ(font->GetChar(100000).xadvance, 93);
    EXPECT_EQ(font->GetChar(0x10FFFF).xadvance, 95);
    EXPECT_EQ(font->GetChar(255).xadvance, 94);
    // Three entries: 256, 100000 and 0x10FFFF. The second line for 256 replaces the first (97
    // instead of 92), and 255 lives in mChars.
    EXPECT_EQ(font->mWideChars.size(), 3u);
    EXPECT_EQ(font->GetChar(0x110000).xadvance, 0);
    EXPECT_EQ(font->GetChar(257).xadvance, 0);
}

TEST_F(BmFontFiles, FontWithoutPagesMeasuresButHasNoTexture)
{
    BmFont* font = Load(kInfo + Common(20, 16, 64, 64, 0) + "chars count=1\n" +
                        Char('a', 0, 0, 4, 4, 0, 0, 6));
    BmCompiledText text(font);
    // Measuring takes its text as an argument and needs neither mText nor Prepare: 3 * 6 = 18.
    // GetSize below reports the layout, so Prepare has to run before it.
    EXPECT_EQ(text.MeasureWidth("aaa", 3), 18);
    text.mText = "aa";
    text.Prepare();
    // Width is the sum of the advances, 2 * 6 = 12; height is 0.45 of the line height, 20 * 0.45 =
    // 9, whatever the glyphs' own heights.
    EXPECT_EQ(text.GetSize(), Vector(12, 20 * 0.45f));
    EXPECT_EQ(*font->mTexture, nullptr);
}

using BmFontFilesDeathTest = BmFontFiles;

TEST_F(BmFontFilesDeathTest, FormatErrorsEndWithTheirReport)
{
    // No pages, so the cases built on it go straight from the common line to the chars line.
    const std::string header = kInfo + Common(32, 26, 256, 256, 0);
    struct Case
    {
        const char* what;
        std::string contents;
        const char* report;
    };
    // Cases with pages=1 must fail at or before the page line, so no image is needed. In the long
    // name case the closing quote is counted: 255 letters and the quote make 256.
    const Case cases[] = {
        {"common line ends at packed",
         kInfo + std::string("common lineHeight=32 base=26 "
                             "scaleW=256 scaleH=256 pages=1 "
                             "packed=0\npage id=0 file=\"a.png\"\n"),
         "common header"},
        {"keys out of order",
         kInfo + std::string("common base=26 lineHeight=32 scaleW=256 "
                             "scaleH=256 pages=0 packed=0 alphaChnl=1 "
                             "redChnl=0 greenChnl=0 blueChnl=0\n"),
         "common header"},
        {"empty file", "", "common header"},
        {"zero page width", kInfo + Common(32, 26, 0, 256, 0) + "chars count=0\n", "common header"},
        {"negative page height", kInfo + Common(32, 26, 256, -4, 0) + "chars count=0\n",
         "common header"},
        {"page line without file", kInfo + Common(32, 26, 256, 256, 1) + "page id=0\n",
         "page header"},
        {"page name of 256 characters",
         kInfo + Common(32, 26, 256, 256, 1) + "page id=0 file=\"" + std::string(255, 'n') +
             "\"\nchars count=0\n",
         "page header"},
        {"first page not 0", kInfo + Common(32, 26, 256, 256, 1) + "page id=1 file=\"a.png\"\n",
         "multiple pages"},
        {"no chars line", header + "char id=65 x=0\n", "chars header"},
        {"chars line missing at the end", header, "chars header"},
        {"tab-separated char line",
         header + "chars count=1\nchar\tid=65\tx=0\ty=0\twidth=1\theight=1\txoffset=0\t"
                  "yoffset=0\txadvance=1\tpage=0\tchnl=0\n",
         "char header"},
        {"tab inside a char line",
         header + "chars count=1\nchar id=65 x=0 y=0 width=1 height=1\txoffset=0 yoffset=0 "
                  "xadvance=1 page=0 chnl=0\n",
         "char header"},
        {"extra field inside a char line",
         header + "chars count=1\nchar id=65 index=0 x=0 y=0 width=1 height=1 xoffset=0 "
                  "yoffset=0 xadvance=1 page=0 chnl=0\n",
         "char header"},
        {"fewer char lines than counted",
         header + "chars count=2\n" + Char(65, 0, 0, 1, 1, 0, 0, 1), "char header"},
        {"fractional advance",
         header + "chars count=1\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 "
                  "xadvance=12.5 page=0 chnl=0\n",
         "char header"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The parent process writes the file, and the death test's child process reads it. Only
        // the child ends, so the loop can go on to the next case.
        mDir.Write("bad.fnt", c.contents);
        // The line number is matched as any digits, so edits to the parser do not break the test.
        // The pattern may match anywhere in the error output, so other messages may precede the
        // report.
        EXPECT_DEATH(BmFont("bad.fnt"), std::string("\nAssertion 'Invalid font file: ") + c.report +
                                            "' failed at src/bmfont:[0-9]+ in BmFont");
    }
}

TEST_F(BmFontFilesDeathTest, MissingFile)
{
    EXPECT_DEATH(BmFont("missing.fnt"),
                 "\nAssertion 'Failed to open bm font file' failed at src/bmfont:[0-9]+ in BmFont");
    // Before the report, the places that were looked in, the per-user folder first.
    EXPECT_DEATH(BmFont("missing.fnt"),
                 "Looked for missing.fnt in: [^\n]*/missing.fnt, assets/missing.fnt[^\n]*\n"
                 "\nAssertion 'Failed to open bm font file'");
}

// Descriptors written by other tools in layouts this reader does not take: each ends with the
// report of the first line it cannot read, before any page is loaded.
TEST_F(BmFontFilesDeathTest, OtherToolsDescriptorsAreRefusedAtTheCommonLine)
{
    const char* files[] = {"other-tools/hiero-sample.fnt", "other-tools/Glyphite.fnt",
                           "other-tools/DejaVu-sdf.fnt", "other-tools/font.fnt"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        // Each file is copied over the one before it, so the name given to BmFont stays the same
        // for all of them.
        CopyThirdParty(std::string("bmfont/") + file, "other.fnt");
        EXPECT_DEATH(BmFont("other.fnt"), "\nAssertion 'Invalid font file: common header' failed "
                                          "at src/bmfont:[0-9]+ in BmFont");
    }
}

TEST_F(BmFontFiles, LayoutOfTwoGlyphsFollowsAdvancesAndOffsets)
{
    BmFont* font = Load(kInfo + Common(40, 30, 200, 100, 0) + "chars count=2\n" +
                        Char('a', 10, 20, 8, 12, 1, 18, 9) + Char('b', 40, 50, 6, 16, -2, 14, 7));
    BmCompiledText text(font);
    text.mText = "ab";
    text.Prepare();
    // Two glyphs, each of two triangles with three corners, and each corner a position followed by
    // its texture coordinate: 2 * 2 * 3 * 2 = 24.
    ASSERT_EQ(text.mVertices.size(), 24u);

    // First glyph: left = 1, right = 9, top = 18 - 30, bottom = 18 + 12 - 30.
    const Vector* v = text.mVertices.data();
    // Even entries are positions, odd ones texture coordinates. The corners run top-left,
    // top-right, bottom-left, then top-right, bottom-right, bottom-left. Texture coordinates are
    // page pixels divided by the page size, so the right edge is (10 + 8) / 200 and the bottom
    // edge (20 + 12) / 100.
    const Vector expectA[12] = {
        {1, -12}, {10 / 200.f, 20 / 100.f}, {9, -12}, {18 / 200.f, 20 / 100.f},
        {1, 0},   {10 / 200.f, 32 / 100.f}, {9, -12}, {18 / 200.f, 20 / 100.f},
        {9, 0},   {18 / 200.f, 32 / 100.f}, {1, 0},   {10 / 200.f, 32 / 100.f},
    };
    for (int i = 0; i < 12; i++)
    {
        EXPECT_FLOAT_EQ(v[i].x, expectA[i].x) << "vector " << i;
        EXPECT_FLOAT_EQ(v[i].y, expectA[i].y) << "vector " << i;
    }
    // Second glyph starts at the first advance plus its own offset: 9 - 2.
    EXPECT_EQ(v[12], Vector(7, -16));
    // Right edge 7 + 6 = 13, top 14 - 30 = -16; the bottom edge checked next is 14 + 16 - 30 = 0.
    EXPECT_EQ(v[14], Vector(13, -16));
    EXPECT_EQ(v[16], Vector(7, 0));
    EXPECT_EQ(v[20], Vector(13, 0));
    EXPECT_FLOAT_EQ(v[13].x, 40 / 200.f);
    // Bottom of the second glyph on the page: 50 + 16 = 66 of 100 pixels.
    EXPECT_FLOAT_EQ(v[21].y, 66 / 100.f);
    // The width is where the pen ends, 9 + 7 = 16, not the right edge of the last glyph, which is
    // 13.
    EXPECT_EQ(text.mSize, Vector(16, 40 * 0.45f));
    EXPECT_EQ(text.MeasureWidth("ab", 2), 16);
}

// Text is read as UTF-8: each character is looked up by its code point, and a code point the
// font lacks or a malformed sequence lays out as a character the font does not list (no
// triangles' area, no advance), one per character or per malformed sequence.
TEST_F(BmFontFiles, Utf8TextLaysOutEachCodePointOrAMissingGlyph)
{
    // Each listed glyph has its own page column, so the laid-out quads tell which was taken.
    struct Glyph
    {
        char32_t id;
        int x, advance;
    };
    // The ids cover both stores: three lie below 256, two of them outside ASCII, and the arrow
    // lies above.
    const Glyph glyphs[] = {{'x', 2, 10}, {0xB7, 4, 7}, {0xFF, 6, 9}, {0x2192, 8, 30}};
    std::string descriptor = kInfo + Common(10, 8, 64, 64, 0) + "chars count=4\n";
    for (const Glyph& g : glyphs)
        descriptor += Char(static_cast<int>(g.id), g.x, 0, 2, 3, 1, 2, g.advance);
    BmFont* font = Load(descriptor);
    const char32_t kMissing = 0; // no glyph listed: U+0000 is not in the font either

    struct Case
    {
        const char* what;
        const char* text;
        std::vector<char32_t> laidOut; // the glyphs taken, kMissing for none
    };
    // A malformed sequence is the longest run of bytes that could still start a valid character.
    // E2 86 could, so a cut arrow gives one missing glyph. E0 82, ED A0 and F4 90 could not, so
    // there each byte fails alone, giving three, three and four. The byte that cuts a sequence off
    // is read again, so the x after it is still laid out.
    const Case cases[] = {
        {"ASCII", "xx", {'x', 'x'}},
        {"ASCII the font lacks", "x\nAx", {'x', kMissing, kMissing, 'x'}},
        {"middle dot", "x\xC2\xB7x", {'x', 0xB7, 'x'}},
        {"rightwards arrow", "\xE2\x86\x92", {0x2192}},
        {"both",
         "x \xE2\x86\x92 x \xC2\xB7",
         {'x', kMissing, 0x2192, kMissing, 'x', kMissing, 0xB7}},
        {"two-byte form of a code below 256", "\xC3\xBF", {0xFF}},
        {"a code point the font lacks", "x\xE2\x82\xACx", {'x', kMissing, 'x'}},
        {"four-byte code point the font lacks", "\xF0\x9F\x98\x80", {kMissing}},
        {"Latin-1 byte of the dot", "\xB7", {kMissing}},
        {"lone continuation byte", "\x80x", {kMissing, 'x'}},
        {"cut off by another character", "\xE2\x86x", {kMissing, 'x'}},
        {"cut off by the end", "x\xE2\x86", {'x', kMissing}},
        {"overlong dot in two bytes", "\xC0\xB7", {kMissing, kMissing}},
        {"overlong dot in three bytes", "\xE0\x82\xB7", {kMissing, kMissing, kMissing}},
        {"surrogate", "\xED\xA0\x80x", {kMissing, kMissing, kMissing, 'x'}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {kMissing, kMissing, kMissing, kMissing}},
        {"bytes that start nothing", "\xFE\xFFx", {kMissing, kMissing, 'x'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BmCompiledText text(font);
        text.mText = c.text;
        text.Prepare();
        // A missing glyph also gets its 12 vectors, so the quad of glyph k starts at 12 * k.
        ASSERT_EQ(text.mVertices.size(), 12 * c.laidOut.size());
        long long pen = 0;
        for (size_t k = 0; k < c.laidOut.size(); k++)
        {
            SCOPED_TRACE("glyph " + std::to_string(k));
            const BmChar& ch = font->GetChar(c.laidOut[k]);
            const Vector* quad = &text.mVertices[12 * k];
            // Top-left corner and its texture coordinate, bottom-right corner.
            EXPECT_EQ(quad[0], Vector(static_cast<float>(pen + ch.xoffset),
                                      static_cast<float>(ch.yoffset - font->base)));
            EXPECT_FLOAT_EQ(quad[1].x, ch.x / 64.f);
            // For an x at pen 0 the corners are (1, -6) and (3, -3): left 0 + 1, top 2 - 8, right
            // 1 + 2, bottom 2 + 3 - 8. A missing glyph has both corners at (pen, -8), so it covers
            // no area.
            EXPECT_EQ(quad[8], Vector(static_cast<float>(pen + ch.xoffset + ch.width),
                                      static_cast<float>(ch.yoffset + ch.height - font->base)));
            pen += ch.xadvance;
        }
        EXPECT_EQ(text.mSize.x, static_cast<float>(pen));
        // Layout and measuring must agree on malformed text too. In the case "both" each gives 10
        // + 30 + 10 + 7 = 57, the spaces adding nothing.
        EXPECT_EQ(text.MeasureWidth(c.text, static_cast<int>(strlen(c.text))), pen);
    }
    // A missing glyph is the all-zero one.
    EXPECT_EQ(font->GetChar(kMissing).width, 0);
    EXPECT_EQ(font->GetChar(kMissing).xadvance, 0);
}

TEST_F(BmFontFiles, MeasureWidthStopsAtLengthOrEndAndAppliesTextureScale)
{
    BmFont* font =
        Load(kInfo + Common(10, 8, 64, 64, 0) + "chars count=3\n" + Char('a', 0, 0, 2, 2, 0, 0, 5) +
             Char('b', 0, 0, 2, 2, 0, 0, 3) + Char(0x2192, 0, 0, 2, 2, 0, 0, 20));
    BmCompiledText text(font);
    // Length is in bytes, not characters. The scale applies to the whole sum and the fraction is
    // then cut: "aaa" at 0.3 is 4.5 and gives 4, while cutting each glyph's 1.5 would give 3.
    // Likewise three letters of "abab" at 2.5 are 13 * 2.5 = 32.5, giving 32.
    struct Case
    {
        const char* text;
        int length;
        float scale;
        int width;
    } cases[] = {
        {"abab", 2, 1, 8},
        {"abab", 100, 1, 16},
        {"ab", 0, 1, 0},
        {"ab", -3, 1, 0},
        {"abab", 4, 0.5f, 8},
        {"aaa", 3, 0.3f, 4},
        {"zzz", 3, 1, 0},
        {"abab", 3, 2.5f, 32},
        // The arrow's three bytes count when all of them are measured.
        {"a\xE2\x86\x92", 100, 1, 25},
        {"a\xE2\x86\x92", 4, 1, 25},
        // Cut by the length: a malformed end, measured as nothing.
        {"a\xE2\x86\x92", 3, 1, 5},
        {"a\xE2\x86\x92", 2, 1, 5},
        {"\xE2\x86\x92\xE2\x86\x92", 5, 1, 20},
    };
    for (const auto& c : cases)
    {
        // Changed on the font while the same text object stays in use: measuring has to read the
        // scale at each call.
        font->mTextureScale = c.scale;
        EXPECT_EQ(text.MeasureWidth(c.text, c.length), c.width)
            << c.text << " " << c.length << " " << c.scale;
    }
}

TEST_F(BmFontFiles, AbsurdMetricsDoNotOverflow)
{
    // Each number fits an int, but the sum of any two positive ones does not, so pen and corner
    // positions need a wider type.
    BmFont* font = Load(kInfo + Common(10, 8, 64, 64, 0) + "chars count=1\n" +
                        Char('a', 2000000000, 2000000000, 2000000000, 2000000000, 2000000000,
                             -2000000000, 2000000000));
    BmCompiledText text(font);
    text.mText = "aaaa";
    text.Prepare();
    // The layout keeps the true sum as a float, 4 * 2e9; measuring returns an int and stops at its
    // largest value.
    EXPECT_FLOAT_EQ(text.mSize.x, 8e9f);
    EXPECT_EQ(text.MeasureWidth("aaaa", 4), INT_MAX);
}

TEST_F(BmFontFiles, DistanceFieldSizeUsesItsScaleOnly)
{
    BmFont* font = Load(kInfo + Common(100, 80, 64, 64, 0) + "chars count=2\n" +
                        Char('a', 0, 0, 2, 2, 0, 0, 100) + Char('b', 0, 0, 2, 2, 0, 0, 50));
    font->mTextureScale = 3; // must not enter the distance-field size
    DfCompiledText text(font);
    EXPECT_EQ(text.GetSize(), Vector(0, 0));
    text.mText = "aab";
    text.Prepare();
    // Set after Prepare on purpose: the scale enters when the size is asked for, so the text need
    // not be laid out again.
    text.SetScale(0.2f);
    // The advances add up to 100 + 100 + 50 = 250, times 0.2 is 50. The height is 100 * 0.45 * 0.2
    // = 9.
    EXPECT_FLOAT_EQ(text.GetSize().x, 50);
    EXPECT_FLOAT_EQ(text.GetSize().y, 9);
    // The qualified call bypasses the override and gives the plain text's size, 250 * 3 = 750. It
    // shows that mSize itself stays unscaled.
    EXPECT_FLOAT_EQ(text.BmCompiledText::GetSize().x, 750);
    EXPECT_EQ(text.mScale, 0.2f);
    EXPECT_EQ(text.mColor.r, 1);
    text.SetColor(0.5f, 0.25f, 0, 0.75f);
    EXPECT_EQ(text.mColor.g, 0.25f);
    EXPECT_EQ(text.mColor.a, 0.75f);
}

TEST_F(BmFontFiles, DrawCenteredMovesTheOriginByHalfTheSize)
{
    BmFont* font = Load(kInfo + Common(100, 80, 64, 64, 0) + "chars count=0\n");
    RecordingText<BmCompiledText> plain(font);
    // Set by hand in place of Prepare, so the numbers are free of any glyph.
    plain.mSize = Vector(200, 30);
    plain.DrawCentered(Vector(640, 384));
    ASSERT_EQ(plain.drawnAt.size(), 1u);
    // Half the width is subtracted and half the height added: 640 - 100 = 540 and 384 + 15 = 399.
    EXPECT_EQ(plain.drawnAt[0], Vector(540, 399));

    // Through the font's texture scale for the plain text, through its own scale for the
    // distance-field text.
    font->mTextureScale = 2;
    // Cleared so that entry 0 is the new call. The size is halved while the scale is 2, so the
    // origin must come out the same as before.
    plain.drawnAt.clear();
    plain.mSize = Vector(100, 15);
    plain.DrawCentered(Vector(640, 384));
    EXPECT_EQ(plain.drawnAt.at(0), Vector(540, 399));

    RecordingText<DfCompiledText> df(font);
    df.mSize = Vector(50, 7.5f);
    // 50 * 4 = 200 and 7.5 * 4 = 30, the same size again. The font's scale is still 2; if it
    // entered here as well, x would be 640 - 200 = 440.
    df.SetScale(4);
    df.DrawCentered(Vector(640, 384));
    EXPECT_EQ(df.drawnAt.at(0), Vector(540, 399));
}
