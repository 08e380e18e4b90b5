// The shipped scanned fonts: scanned with the engine's scanner after the premultiplication the
// resource manager applies, each image holds exactly one glyph per letter of its list, in
// order, one row height tall, with widths that follow the letters' shapes.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <map>
#include <string>

#include "test_data_util.h"
#include "text/font.h"

namespace
{
struct FontCase
{
    const char* name;
    int height;
    const char* letters;
};

// The letter lists the engine scans the two images with.
const FontCase kFonts[] = {
    {"font.png", 19,
     "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-+/():;%&`'*#=[]\""},
    {"capsfont.png", 26,
     "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?!\"/\\_-=[]<>"},
};

// As the resource manager stores the image before the font scans it.
void Premultiply(ImageData* image)
{
    for (int i = 0; i < image->width * image->height; ++i)
    {
        unsigned char* p = image->pixels + i * 4;
        int c = p[3] + 1;
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<unsigned char>((c * p[k]) >> 8);
    }
}
} // namespace

TEST(ScannedFontData, EveryLetterHasOneGlyphInOrder)
{
    for (const FontCase& f : kFonts)
    {
        SCOPED_TRACE(f.name);
        datatest::ImagePtr image = datatest::LoadAsset(f.name);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->internalFormat, static_cast<unsigned>(GL_RGBA));
        Premultiply(image.get());
        TextureScanner scanner(image.get(), f.height);
        std::map<char, Rect> glyphs;
        for (const char* p = f.letters; *p; ++p)
        {
            Rect r;
            ASSERT_TRUE(scanner.TryGetNextCharacter(&r)) << "no glyph for '" << *p << "'";
            EXPECT_EQ(r.height, f.height);
            EXPECT_EQ(r.y % f.height, 0);
            EXPECT_GT(r.width, 1) << *p;
            EXPECT_LT(r.width, f.height * 2) << *p;
            // Visible ink inside the glyph, not only the joining row.
            int ink = 0;
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x)
                    ink += datatest::At(image.get(), x, y).a >= 128;
            EXPECT_GT(ink, 1) << *p;
            glyphs[*p] = r;
        }
        Rect extra;
        EXPECT_FALSE(scanner.TryGetNextCharacter(&extra)) << "a glyph beyond the letter list";
        // The widths follow the letters: narrow ones narrow, wide ones wide.
        EXPECT_LT(glyphs['i'].width, glyphs['m'].width);
        EXPECT_LT(glyphs['l'].width, glyphs['W'].width);
        EXPECT_LT(glyphs['.'].width, glyphs['M'].width);
        EXPECT_LT(glyphs['1'].width, glyphs['W'].width);
    }
}
