// Scanning a font image for glyphs: ink in each pixel format, glyph boundaries, rows and the
// right edge, and the invariants of the letter list (in-memory images, no GL needed).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <string>
#include <vector>

#include "text/font.h"

namespace
{
// An image drawn from rows of characters: '#' is ink, anything else is empty. The ink pixel
// sets only the given channel, so that each channel is seen to count.
class TestImage
{
public:
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first.
    TestImage(const std::vector<std::string>& rows, unsigned int format, int inkChannel)
    {
        // Any format other than the three named gets two bytes per pixel, which suits
        // GL_LUMINANCE_ALPHA.
        int bytes = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_LUMINANCE ? 1 : 2;
        mImage.width = static_cast<int>(rows[0].size());
        mImage.height = static_cast<int>(rows.size());
        mImage.internalFormat = format;
        // Ink is the value 1, the smallest that is not zero, so a scanner that asked for more than
        // that would miss it.
        mPixels.assign(mImage.width * mImage.height * bytes, 0);
        for (int y = 0; y < mImage.height; y++)
            for (int x = 0; x < mImage.width; x++)
                if (rows[y][x] == '#')
                    mPixels[(y * mImage.width + x) * bytes + inkChannel] = 1;
        // The image only points into mPixels. A scanner must not outlive this object, and a copy
        // would still point at the original's pixels.
        mImage.pixels = mPixels.data();
    }
    ImageData* Get() { return &mImage; }

private:
    ImageData mImage;
    std::vector<unsigned char> mPixels;
};

// Gives text such as "(4,0 2x2)", position then size, so that a failed comparison is readable.
std::string Describe(const Rect& r)
{
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) +
           "x" + std::to_string(r.height) + ")";
}

// Every glyph the scanner finds, in order.
std::vector<std::string> Scan(ImageData* image, int lineHeight)
{
    TextureScanner scanner(image, lineHeight);
    std::vector<std::string> found;
    Rect r;
    while (scanner.TryGetNextCharacter(&r))
        found.push_back(Describe(r));
    EXPECT_FALSE(scanner.TryGetNextCharacter(&r)) << "a finished scan stays finished";
    return found;
}
} // namespace

TEST(TextureScanner, InkIsAnyNonZeroByteOfEachFormat)
{
    struct Case
    {
        unsigned int format;
        int channel;
    } cases[] = {{GL_RGBA, 0}, {GL_RGBA, 1}, {GL_RGBA, 2},     {GL_RGBA, 3},
                 {GL_RGB, 0},  {GL_RGB, 2},  {GL_LUMINANCE, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.format) + " channel " + std::to_string(c.channel));
        TestImage image({"..#.", "....", "#...", "...."}, c.format, c.channel);
        TextureScanner scanner(image.Get(), 2);
        // The line starts at the given y and covers lineHeight pixels downward, here rows 0 and 1.
        EXPECT_TRUE(scanner.ScanVLine(2, 0));
        EXPECT_FALSE(scanner.ScanVLine(1, 0));
        EXPECT_FALSE(scanner.ScanVLine(0, 0)); // the ink in column 0 lies in the next row
        EXPECT_TRUE(scanner.ScanVLine(0, 2));
        EXPECT_TRUE(scanner.ScanVLine(0, 1)); // a row may start anywhere; it reaches row 2
    }
}

TEST(TextureScanner, PositionsOutsideTheImage)
{
    // The image is 3 by 2, so (2, 1) is the last position inside and each refused one is a single
    // step out.
    TestImage image({"...", "..."}, GL_RGB, 0);
    TextureScanner scanner(image.Get(), 1);
    EXPECT_TRUE(scanner.IsValidPosition(0, 0));
    EXPECT_TRUE(scanner.IsValidPosition(2, 1));
    EXPECT_FALSE(scanner.IsValidPosition(3, 0));
    EXPECT_FALSE(scanner.IsValidPosition(0, 2));
    EXPECT_FALSE(scanner.IsValidPosition(-1, 0));
    EXPECT_FALSE(scanner.IsValidPosition(0, -1));
}

TEST(TextureScanner, GlyphsRowsAndRightEdge)
{
    // A glyph is a run of columns with ink somewhere in the row. Its rectangle takes the full line
    // height wherever the ink lies, even in a short last row: with three pixel rows and a line
    // height of 2, the last glyph is still "(2,2 1x2)".
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        int lineHeight;
        std::vector<std::string> glyphs;
    } cases[] = {
        {"a and b separated by one column",
         {"###.##..", "#.#..#.."},
         2,
         {"(0,0 3x2)", "(4,0 2x2)"}},
        {"leading gap and ink only in the lower line of the row",
         {"......", "..#.##"},
         2,
         {"(2,0 1x2)", "(4,0 2x2)"}},
        {"a glyph at the right edge keeps that column; the next is looked for a row lower",
         {"...##", ".....", ".#...", "....."},
         2,
         {"(3,0 2x2)", "(1,2 1x2)"}},
        {"a glyph filling the last column of the last row",
         {"#..#", "#..#"},
         2,
         {"(0,0 1x2)", "(3,0 1x2)"}},
        {"empty rows are skipped", {"....", "....", "##..", "...."}, 2, {"(0,2 2x2)"}},
        {"a short last row is scanned up to the image bottom",
         {"#...", "#...", "..#."},
         2,
         {"(0,0 1x2)", "(2,2 1x2)"}},
        {"an empty image has no glyphs", {"...", "..."}, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Ink is in the alpha byte alone, so glyphs are found even where the colour is zero.
        TestImage image(c.rows, GL_RGBA, 3);
        EXPECT_EQ(Scan(image.Get(), c.lineHeight), c.glyphs);
    }
}

TEST(TextureScanner, CursorStaysOnTheEmptyColumnAfterAGlyph)
{
    TestImage image({"##.#"}, GL_LUMINANCE, 0);
    TextureScanner scanner(image.Get(), 1);
    Rect r;
    ASSERT_TRUE(scanner.TryGetNextCharacter(&r));
    // Column 2 is the empty one that ended the glyph; the next search starts from it.
    EXPECT_EQ(scanner.mX, 2);
    EXPECT_EQ(scanner.mY, 0);
    ASSERT_TRUE(scanner.TryGetNextCharacter(&r));
    // The second glyph touches the right edge, so the cursor has moved on to the start of the next
    // row, here already below the image.
    EXPECT_EQ(scanner.mX, 0);
    EXPECT_EQ(scanner.mY, 1);
}

TEST(TextureScannerDeathTest, UnknownFormatAndEmptyRows)
{
    // The format is refused when a pixel column is scanned, not when the scanner is made; the line
    // height below is refused by the constructor itself.
    TestImage image({"#."}, GL_LUMINANCE_ALPHA, 1);
    EXPECT_DEATH(TextureScanner(image.Get(), 1).ScanVLine(0, 0),
                 "\nAssertion 'color == known' failed at src/font:[0-9]+ in ScanVLine");
    TestImage rgb({"#."}, GL_RGB, 0);
    EXPECT_DEATH(TextureScanner(rgb.Get(), 0),
                 "\nAssertion 'lineHeight > 0' failed at src/font:[0-9]+ in TextureScanner");
}

TEST(FontDeathTest, LetterListInvariants)
{
    // Four glyphs for at most three letters, so the scan does not run out before the bad letter is
    // reached.
    TestImage image({"#.#.#.#."}, GL_RGBA, 0);
    // With a signed plain char the last letter is -23 and fails the lower bound.
    EXPECT_DEATH(Font(image.Get(), nullptr, 1, 0, "ab\xe9"),
                 "\nAssertion 'letter >= 0 && letter < 256' failed at src/font:[0-9]+ in "
                 "ParseTexture");
    EXPECT_DEATH(Font(image.Get(), nullptr, 1, 0, "a b"),
                 "\nAssertion 'letter != ' '' failed at src/font:[0-9]+ in ParseTexture");
    // 256 glyphs for 256 letters: one more than the byte-sized index can number.
    std::string row;
    // The glyphs are one column wide with a gap after each, giving an image 512 pixels wide.
    for (int i = 0; i < 256; i++)
        row += "#.";
    TestImage wide({row}, GL_RGBA, 0);
    // The letter index starts at 0, so the last letter has i = 255 and i + 1 reaches 256.
    // Repeating one letter is not what ends it: the report is about the index.
    std::string tooMany(256, 'x');
    EXPECT_DEATH(Font(wide.Get(), nullptr, 1, 0, tooMany.c_str()),
                 "\nAssertion 'i \\+ 1 < 256' failed at src/font:[0-9]+ in ParseTexture");
}
