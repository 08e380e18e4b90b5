// The shipped fonts through the engine: the distance-field font parses, its page loads at the
// stated size and holds a real distance field, every character of the game's texts lays out
// and draws readably at the scale the game uses; the scanned fonts map every letter.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fonttestutil.h"
#include "glfixture.h"
#include "render/resources.h"
#include "test_data_util.h"
#include "text/bmfont.h"
#include "text/font.h"
#include "text/fontcache.h"

using fonttest::FindInk;
using fonttest::InkBox;

namespace
{
const char* const kFontFile = "stardos_stencil_bold_314.fnt";

// The characters the font holds, by code point: printable ASCII, the middle dot and the
// rightwards arrow.
std::vector<char32_t> FontCharacters()
{
    std::vector<char32_t> codes;
    for (char32_t c = 32; c < 127; ++c)
        codes.push_back(c);
    codes.push_back(0xB7);
    codes.push_back(0x2192);
    return codes;
}

struct GameText
{
    const char* text;
    float scale;
};

// Every text the game draws, with its scale (the level line, the title screen, the end
// messages), filled in with the widest values they take.
const GameText kTexts[] = {
    {"Level: 2, Time Remaining: 2:59", 0.1f},
    {"Vaultkeep", 0.13f},
    {"Start", 0.08f},
    {"Mute Music", 0.07f},
    {"You Failed with 2:59 seconds left, try again!", 0.07f},
    {"You won, nicely done!", 0.07f},
};
} // namespace

TEST_F(GlTest, DistanceFieldFontLoadsWithItsPage)
{
    BmFont* font = fontcache_GetBmFont(kFontFile);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(*font->mTexture, nullptr);
    // The page holds one sample per 2 x 2 font pixels: it is half the stated size, and the
    // metrics stay in font pixels.
    EXPECT_EQ(font->mTexture->width * 2, font->scaleW);
    EXPECT_EQ(font->mTexture->height * 2, font->scaleH);
    EXPECT_FLOAT_EQ(font->mTextureScale, 0.5f);
    EXPECT_EQ(font->pages, 1);
    // A line height of a few hundred font pixels, so the game's small scales read well; the
    // layout height (0.45 of it) reaches at least the ascender.
    EXPECT_GE(font->lineHeight, 200);
    EXPECT_LE(font->lineHeight, 700);
    EXPECT_GE(font->lineHeight * 0.45f, static_cast<float>(font->base));
    for (char32_t c : FontCharacters())
    {
        const BmChar& ch = font->GetChar(c);
        EXPECT_GT(ch.xadvance, 0) << "character " << c;
        if (c == ' ')
            continue;
        EXPECT_GT(ch.width, 0) << "character " << c;
        EXPECT_GE(ch.x, 0);
        EXPECT_GE(ch.y, 0);
        EXPECT_LE(ch.x + ch.width, font->scaleW) << "character " << c;
        EXPECT_LE(ch.y + ch.height, font->scaleH) << "character " << c;
    }
}

TEST_F(GlTest, DistanceFieldPageHoldsAFieldAroundEachGlyph)
{
    BmFont* font = fontcache_GetBmFont(kFontFile);
    datatest::ImagePtr page = datatest::LoadAsset("stardos_stencil_bold_314.png");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->internalFormat, static_cast<unsigned>(GL_RGBA));
    ASSERT_EQ(page->width * 2, font->scaleW);
    for (char32_t c : FontCharacters())
    {
        if (c == ' ')
            continue;
        // The glyph's box in page pixels: half its metrics.
        BmChar ch = font->GetChar(c);
        EXPECT_EQ(ch.x % 2 + ch.y % 2 + ch.width % 2 + ch.height % 2, 0) << "character " << c;
        ch.x /= 2;
        ch.y /= 2;
        ch.width /= 2;
        ch.height /= 2;
        int inside = 0, maxStep = 0;
        for (int y = ch.y; y < ch.y + ch.height; ++y)
            for (int x = ch.x; x < ch.x + ch.width; ++x)
            {
                datatest::Px p = datatest::At(page.get(), x, y);
                ASSERT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << "white at " << x << "," << y;
                bool border =
                    x == ch.x || y == ch.y || x == ch.x + ch.width - 1 || y == ch.y + ch.height - 1;
                EXPECT_TRUE(!border || p.a == 0) << "character " << c << " spills out of its box";
                inside += p.a > 128;
                if (x + 1 < ch.x + ch.width)
                    maxStep =
                        std::max(maxStep, std::abs(p.a - datatest::At(page.get(), x + 1, y).a));
            }
        EXPECT_GT(inside, 5) << "character " << c;
        // A distance field changes smoothly (a hard mask would jump by 255); a spread of
        // S font pixels changes it by 127.5 / S per font pixel, twice that per page pixel.
        EXPECT_LE(maxStep, 7) << "character " << c;
        EXPECT_GE(maxStep, 2) << "character " << c;
    }
}

TEST_F(GlTest, GameTextsLayOutAndDrawReadably)
{
    BmFont* font = fontcache_GetBmFont(kFontFile);
    for (const GameText& g : kTexts)
    {
        SCOPED_TRACE(g.text);
        for (const char* p = g.text; *p; ++p)
            EXPECT_GT(font->mChars[static_cast<unsigned char>(*p)].xadvance, 0) << *p;
        DfCompiledText text(kFontFile);
        text.SetScale(g.scale);
        text.SetText("%s", g.text);
        Vector size = text.GetSize();
        EXPECT_GT(size.x, 20.0f);
        EXPECT_LT(size.x, 1280.0f - 40.0f) << "fits the window";
        vktest::ClearWindow();
        text.DrawCentered(Vector(640, 384));
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        InkBox box = FindInk(0, 200, 1280, 568, 0, 128);
        ASSERT_FALSE(box.Empty());
        // Centred, about as wide as laid out, and tall enough to read: capitals at least
        // 12 pixels high at the smallest scale the game uses.
        EXPECT_NEAR((box.left + box.right) / 2.0, 640.0, size.x * 0.1 + 4);
        EXPECT_NEAR(box.Width(), size.x, size.x * 0.15 + 4);
        EXPECT_GE(box.Height(), 12);
        EXPECT_LE(box.Height(), 80);
    }
}

// The two characters beyond ASCII, drawn from the shipped page: each glyph's ink lies where
// the layout puts it (the quad less the padding of the field), in its own shape: a wide arrow
// and a small round dot, both about halfway up a capital.
TEST_F(GlTest, ArrowAndMiddleDotDrawWhereTheyAreLaidOut)
{
    BmFont* font = fontcache_GetBmFont(kFontFile);
    const float scale = 0.2f;
    const Vector origin(100, 400);
    DfCompiledText text(kFontFile);
    text.SetScale(scale);
    text.SetText("%s", "Options \xE2\x86\x92 Assists \xC2\xB7 x");
    // One glyph a character: the arrow is the 9th of 21, the capital A the 11th, the dot the
    // 19th.
    ASSERT_EQ(text.mVertices.size(), 12u * 21);
    vktest::ClearWindow();
    text.Draw(origin);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The outline lies 45 font pixels inside the glyph's box (the field's padding) and is
    // drawn 5 further out (the heavier stroke).
    const float inset = 40 * scale;
    auto inkOf = [&](size_t index, char32_t code)
    {
        SCOPED_TRACE(static_cast<unsigned>(code));
        const Vector* quad = &text.mVertices[12 * index];
        EXPECT_FLOAT_EQ(quad[1].x, static_cast<float>(font->GetChar(code).x) / font->scaleW)
            << "the glyph taken is the character's";
        float left = origin.x + quad[0].x * scale, top = origin.y + quad[0].y * scale;
        float right = origin.x + quad[8].x * scale, bottom = origin.y + quad[8].y * scale;
        // Searched a little outside the outline, so no neighbour's ink is found.
        const float margin = 30 * scale;
        InkBox ink = FindInk(static_cast<int>(left + margin), static_cast<int>(top + margin),
                             static_cast<int>(right - margin), static_cast<int>(bottom - margin));
        EXPECT_FALSE(ink.Empty());
        EXPECT_NEAR(ink.left, left + inset, 1.5);
        EXPECT_NEAR(ink.right + 1, right - inset, 1.5);
        EXPECT_NEAR(ink.top, top + inset, 1.5);
        EXPECT_NEAR(ink.bottom + 1, bottom - inset, 1.5);
        return ink;
    };
    InkBox arrow = inkOf(8, 0x2192), capital = inkOf(10, 'A'), dot = inkOf(18, 0xB7);
    ASSERT_FALSE(arrow.Empty() || capital.Empty() || dot.Empty());
    EXPECT_GT(arrow.Width(), 1.5 * arrow.Height());
    EXPECT_LT(arrow.Height(), capital.Height());
    EXPECT_LE(std::abs(dot.Width() - dot.Height()), 2);
    EXPECT_LT(dot.Height(), capital.Height() / 3);
    const double capitalMiddle = (capital.top + capital.bottom) / 2.0;
    for (const InkBox* sign : {&arrow, &dot})
        EXPECT_NEAR((sign->top + sign->bottom) / 2.0, capitalMiddle, capital.Height() * 0.2);

    // To look at them: the hint line at the game's hint scale and larger.
    if (const char* dir = getenv("VK_SAVE_SHOTS"))
    {
        const char* hint = "Click to try again \xC2\xB7 Options \xE2\x86\x92 Assists make "
                           "fights easier";
        for (float hintScale : {0.05f, 0.1f})
        {
            DfCompiledText line(kFontFile);
            line.SetScale(hintScale);
            line.SetColor(0.85f, 0.85f, 0.85f, 1);
            line.SetText("%s", hint);
            line.Draw(Vector(100, hintScale < 0.07f ? 520.0f : 620.0f));
        }
        vktest::SaveWindow(std::string(dir) + "/glyphs-hint.png");
    }
}

TEST_F(GlTest, ScannedFontsMapEveryLetter)
{
    struct Case
    {
        const char* name;
        const char* letters;
    } cases[] = {
        {"font.png",
         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-+/():;%&`'*#=[]\""},
        {"capsfont.png",
         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?!\"/\\_-=[]<>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font* font = fontcache_GetFont(c.name);
        ASSERT_NE(font, nullptr);
        for (int i = 0; c.letters[i]; ++i)
        {
            unsigned char letter = static_cast<unsigned char>(c.letters[i]);
            EXPECT_EQ(font->mCharIndex[letter], i + 1) << c.letters[i];
            EXPECT_GT(font->mGlyphs[i + 1].width, 0) << c.letters[i];
            EXPECT_EQ(font->mGlyphs[i + 1].height, font->mHeight) << c.letters[i];
        }
        // A line of text draws ink.
        CompiledText text(c.name);
        text.SetText("Vaultkeep 42");
        vktest::ClearWindow();
        text.Draw(Vector(100, 300));
        InkBox box = FindInk(90, 250, 500, 320, 0, 128);
        EXPECT_FALSE(box.Empty());
        EXPECT_GT(box.Width(), 60);
    }
}
