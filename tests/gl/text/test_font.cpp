// Scanned fonts through the font caches: glyph places found in written font images, layout
// with spacing and spaces, text drawn where its layout says, refused names, and the caches
// kept with the resource manager through its reloads and its destruction.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fonttestutil.h"
#include "glfixture.h"
#include "levelfixture.h"
#include "render/resources.h"
#include "tempdir.h"
#include "text/bmfont.h"
#include "text/font.h"
#include "text/fontcache.h"

using fonttest::FindInk;
using fonttest::InkBox;

namespace
{
const char kFontLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                            ".,!?-+/():;%&`'*#=[]\"";
const char kCapsLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                            ".,?!\"/\\_-=[]<>";

// A bitmap font of one page, "bmpage.png", and no glyphs.
const char kOnePageFont[] = "info face=\"x\"\ncommon lineHeight=10 base=8 scaleW=40 scaleH=19 "
                            "pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n"
                            "page id=0 file=\"bmpage.png\"\nchars count=0\n";

// A font image written glyph by glyph, with the places the glyphs were put.
struct FontImage
{
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // RGBA
    std::vector<Rect> glyphs;          // in writing order
};

// Glyphs 2 to 6 pixels wide, one empty column apart, wrapped into rows of lineHeight. Glyph 0
// is solid; the others have one ink pixel a column, at varying heights, so that the scan has
// to look down the whole row. The glyph numbered edgeGlyph is widened to end on the last column.
FontImage MakeFontImage(int count, int lineHeight, int width, int edgeGlyph)
{
    FontImage image;
    image.width = width;
    int x = 0, y = 0;
    for (int i = 0; i < count; i++)
    {
        int w = 2 + (i * 3) % 5;
        if (i == edgeGlyph)
            w = width - x;
        if (x + w > width)
        {
            x = 0;
            y += lineHeight;
        }
        image.glyphs.push_back(Rect{x, y, lineHeight, w});
        x += w + 1;
    }
    image.height = y + lineHeight;
    image.pixels.assign(image.width * image.height * 4, 0);
    for (int i = 0; i < count; i++)
    {
        const Rect& g = image.glyphs[i];
        for (int c = 0; c < g.width; c++)
            for (int r = 0; r < lineHeight; r++)
                if (i == 0 || r == (c * 5 + i) % lineHeight)
                    for (int k = 0; k < 4; k++)
                        image.pixels[((g.y + r) * image.width + g.x + c) * 4 + k] = 255;
    }
    return image;
}

std::string Describe(const Rect& r)
{
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) +
           "x" + std::to_string(r.height) + ")";
}

class FontGl : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        mScope.reset(new vktest::ConfigFolderScope(mDir.Path()));
    }
    void TearDown() override { mScope.reset(); }

    FontImage Write(const char* name, int count, int lineHeight, int width = 40, int edge = 4)
    {
        FontImage image = MakeFontImage(count, lineHeight, width, edge);
        EXPECT_TRUE(vktest::WriteRgbaPng(mDir.File(name), image.width, image.height, image.pixels));
        return image;
    }

    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mScope;
};

using FontGlDeathTest = FontGl;
} // namespace

TEST_F(FontGl, FontPngGlyphsAreFoundWhereTheyWereWritten)
{
    ASSERT_EQ(strlen(kFontLetters), 83u);
    FontImage image = Write("font.png", 83, 19);
    // The fixture must hold a glyph on the right edge followed by one at column 0.
    const Rect& edge = image.glyphs[4];
    ASSERT_EQ(edge.x + edge.width, image.width);
    ASSERT_EQ(image.glyphs[5].x, 0);

    Font* font = fontcache_GetFont("font.png");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(fontcache_GetFont("font.png"), font);
    EXPECT_EQ(Resources::I->GetTextureCount("font.png"), 1);
    EXPECT_EQ(font->mHeight, 19);
    EXPECT_EQ(font->mSpacing, 0);
    ASSERT_NE(font->GetTexture(), nullptr);
    EXPECT_EQ(font->GetTexture()->width, image.width);
    EXPECT_EQ(font->GetTexture()->wrap, static_cast<unsigned>(GL_REPEAT));
    EXPECT_EQ(font->GetTexture()->filter, static_cast<unsigned>(GL_NEAREST));

    for (int i = 0; i < 83; i++)
    {
        unsigned char letter = kFontLetters[i];
        EXPECT_EQ(font->mCharIndex[letter], i + 1) << letter;
        EXPECT_EQ(Describe(font->mGlyphs[i + 1]), Describe(image.glyphs[i])) << letter;
    }
    // a and b: one empty column apart, both as high as the row.
    EXPECT_EQ(font->mGlyphs[font->mCharIndex['a']].x, 0);
    EXPECT_EQ(font->mGlyphs[font->mCharIndex['b']].x,
              font->mGlyphs[font->mCharIndex['a']].width + 1);
    EXPECT_EQ(font->mGlyphs[font->mCharIndex['b']].height, 19);
    // The space and letters the font lacks use record 0.
    EXPECT_EQ(font->mCharIndex[' '], 0);
    EXPECT_EQ(font->mCharIndex['~'], 0);
    EXPECT_EQ(font->mCharIndex[200], 0);
    EXPECT_EQ(font->mGlyphs[0].width, 6);
}

TEST_F(FontGl, LayoutWithSpacingSpacesAndMissingLetters)
{
    FontImage caps = Write("capsfont.png", 76, 26);
    Write("font.png", 83, 19);
    Font* capsFont = fontcache_GetFont("capsfont.png");
    Font* plainFont = fontcache_GetFont("font.png");
    EXPECT_EQ(capsFont->mSpacing, 2);
    const int aw = caps.glyphs[0].width, bw = caps.glyphs[1].width;

    std::vector<Vector> v;
    Vector size = capsFont->PrepareText(v, "ab");
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(v[0], Vector(2, -26));
    EXPECT_EQ(v[8], Vector(2 + aw, 0));
    EXPECT_EQ(v[12], Vector(2 + aw + 2, -26));
    EXPECT_EQ(size, Vector(2 + aw + 2 + bw, 26));
    // Texture coordinates of a and b.
    EXPECT_FLOAT_EQ(v[1].x, 0);
    EXPECT_FLOAT_EQ(v[3].x, aw / static_cast<float>(caps.width));
    EXPECT_FLOAT_EQ(v[9].y, 26 / static_cast<float>(caps.height));
    EXPECT_FLOAT_EQ(v[13].x, (aw + 1) / static_cast<float>(caps.width));

    // A space adds a third of the height and no spacing, and makes no triangles.
    v.clear();
    size = capsFont->PrepareText(v, "a b");
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(v[12].x, 2 + aw + 8 + 2);
    v.clear();
    size = plainFont->PrepareText(v, " ");
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(size, Vector(6, 19));

    // A letter the font lacks: an empty quad, the spacing and the space's width.
    v.clear();
    size = capsFont->PrepareText(v, "~a");
    ASSERT_EQ(v.size(), 24u);
    // The space record has no height, so the quad has none either.
    EXPECT_EQ(v[0], Vector(2, -26));
    EXPECT_EQ(v[4], Vector(2, -26));
    EXPECT_EQ(v[8], Vector(10, -26));
    EXPECT_EQ(v[12].x, 2 + 8 + 2);
    EXPECT_EQ(size.x, 2 + 8 + 2 + aw);
}

TEST_F(FontGl, LettersAfterOneWithoutAGlyphStayUnmapped)
{
    Write("capsfont.png", 30, 26); // 'a' to 'z' and 'A' to 'D'
    testing::internal::CaptureStdout();
    Font* font = fontcache_GetFont("capsfont.png");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Could not find character in font. Character was 'E'.\n"), std::string::npos)
        << out;
    EXPECT_EQ(font->mCharIndex['D'], 30);
    EXPECT_NE(font->mGlyphs[30].width, 0);
    EXPECT_EQ(font->mGlyphs[31].width, 0);
    EXPECT_EQ(font->mCharIndex['F'], 0);
    EXPECT_EQ(font->mCharIndex['>'], 0);
}

TEST_F(FontGl, TextureAlreadyCachedIsSharedAndTheImageReadAgain)
{
    FontImage image = Write("capsfont.png", 76, 26);
    {
        TexRef first = Resources::I->LoadTexture("capsfont.png");
        Font* font = fontcache_GetFont("capsfont.png");
        EXPECT_EQ(font->GetTexture(), *first);
        EXPECT_EQ(Resources::I->GetTextureCount("capsfont.png"), 2);
        // The first load fixed the settings.
        EXPECT_EQ(font->GetTexture()->wrap, static_cast<unsigned>(GL_CLAMP_TO_EDGE));
        EXPECT_EQ(Describe(font->mGlyphs[76]), Describe(image.glyphs[75]));
    }
    EXPECT_EQ(Resources::I->GetTextureCount("capsfont.png"), 1);
}

TEST_F(FontGl, CompiledTextDrawsWhereItsLayoutSaysInItsColourAndScale)
{
    FontImage image = Write("font.png", 83, 19);
    const int aw = image.glyphs[0].width; // 'a' is the solid glyph
    CompiledText text("font.png");
    EXPECT_EQ(text.GetSize(), Vector(0, 0));
    text.SetText("a");
    text.SetColor(0, 1, 0, 1);
    text.Draw(Vector(100.3f, 300.2f));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    InkBox box = FindInk(50, 250, 200, 350, 1);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.right, 100 + aw - 1);
    EXPECT_EQ(box.top, 300 - 19);
    EXPECT_EQ(box.bottom, 299);
    EXPECT_TRUE(FindInk(50, 250, 200, 350, 0).Empty()) << "green only";

    vktest::ClearWindow();
    text.SetScale(3);
    EXPECT_EQ(text.GetSize(), Vector(3.f * aw, 57));
    text.Draw(Vector(100, 300));
    box = FindInk(50, 200, 250, 350, 1);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.right, 100 + 3 * aw - 1);
    EXPECT_EQ(box.top, 300 - 57);
    EXPECT_EQ(box.bottom, 299);

    // Centred: the origin moves by half the scaled size, left and down.
    vktest::ClearWindow();
    text.DrawCentered(Vector(640, 384));
    box = FindInk(560, 300, 720, 460, 1);
    EXPECT_NEAR(box.left, 640 - 1.5f * aw, 1);
    EXPECT_NEAR(box.top, 384 - 28.5f, 1);
    EXPECT_NEAR(box.bottom + 1, 384 + 28.5f, 1);
}

TEST_F(FontGl, CompiledTextBuffersFollowTheText)
{
    Write("font.png", 83, 19);
    CompiledText text("font.png");
    text.SetText("%s", "ab");
    Vbo* first = text.mVbo;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->float_count, 48);
    text.mVertices[0] = Vector(-7, -7); // a new layout would overwrite this
    text.SetText("a%c", 'b');
    EXPECT_EQ(text.mVbo, first);
    EXPECT_EQ(text.mVertices[0], Vector(-7, -7));

    // Spaces alone have nothing to upload.
    const size_t buffers = Resources::I->GetBufferCount();
    text.SetText("   ");
    EXPECT_EQ(text.mVbo, nullptr);
    EXPECT_EQ(Resources::I->GetBufferCount(), buffers - 1);
    EXPECT_EQ(text.mSize, Vector(18, 19));
    text.Draw(Vector(10, 40));
    text.SetText("%s", "");
    EXPECT_EQ(text.mVbo, nullptr);
    EXPECT_STREQ(text.mText, "");
    text.Draw(Vector(10, 40));
    EXPECT_TRUE(FindInk(0, 0, 100, 100, 0, 0).Empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontGlDeathTest, OnlyTheTwoKnownImagesMakeFonts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Write("other.png", 10, 19);
    EXPECT_EXIT(fontcache_GetFont("other.png"), ::testing::ExitedWithCode(1),
                "This font cannot be instantiated by Resources");
}

TEST_F(FontGl, FontReleasesItsTextureReference)
{
    Write("font.png", 83, 19);
    TexRef handle = Resources::I->LoadTexture("font.png");
    Resources::I->AcquireTexture(*handle); // the reference the font takes over
    ImageData* image = Resources::I->LoadImage("font.png");
    Font* font = new Font(image, *handle, 19, 0, "ab");
    imageloader_destroy(image);
    EXPECT_EQ(Resources::I->GetTextureCount("font.png"), 2);
    EXPECT_EQ(font->mGlyphs[2].x, 3);
    delete font;
    EXPECT_EQ(Resources::I->GetTextureCount("font.png"), 1);
}

// The manager's destruction deletes the scanned and the bitmap fonts, which release their
// textures, so only a texture still held elsewhere is reported. Run in a child process, which
// destroys the manager its test fixture built.
TEST_F(FontGlDeathTest, DestroyingTheManagerDeletesBothFontCaches)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Write("font.png", 83, 19);
    Write("bmpage.png", 3, 19);
    mDir.Write("one.fnt", kOnePageFont);
    EXPECT_EXIT(
        {
            fontcache_GetFont("font.png");
            fontcache_GetBmFont("one.fnt");
            static TexRef* held = new TexRef(Resources::I->LoadTexture("held.png"));
            (void)held;
            testing::internal::CaptureStdout();
            Resources::I->~Resources();
            std::string out = testing::internal::GetCapturedStdout();
            fprintf(stderr, "%s", out.c_str());
            bool fontsReported = out.find("'font.png'") != std::string::npos ||
                                 out.find("'bmpage.png'") != std::string::npos;
            exit(fontsReported ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "Unreleased Texture 'held.png' with 1 references");
}

// The font caches live in the text layer, yet a reload of the manager still gives both kinds
// of font a new upload of their texture, in the records they hold, and the text draws as before.
TEST_F(FontGl, FontsKeepTheirTexturesThroughAReload)
{
    FontImage image = Write("font.png", 83, 19);
    Write("bmpage.png", 3, 19);
    mDir.Write("one.fnt", kOnePageFont);
    Font* scanned = fontcache_GetFont("font.png");
    BmFont* bitmap = fontcache_GetBmFont("one.fnt");
    Texture* records[] = {scanned->GetTexture(), *bitmap->mTexture};
    unsigned long uploads[2];
    for (int i = 0; i < 2; i++)
    {
        ASSERT_NE(records[i], nullptr);
        uploads[i] = records[i]->upload;
    }

    Resources::I->Reload();
    EXPECT_EQ(fontcache_GetFont("font.png"), scanned);
    EXPECT_EQ(fontcache_GetBmFont("one.fnt"), bitmap);
    EXPECT_EQ(scanned->GetTexture(), records[0]);
    EXPECT_EQ(*bitmap->mTexture, records[1]);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_GT(records[i]->upload, uploads[i]) << records[i]->name;
        EXPECT_TRUE(glIsTexture(records[i]->id)) << records[i]->name;
    }

    CompiledText text("font.png");
    text.SetText("a");
    text.SetColor(0, 1, 0, 1);
    text.Draw(Vector(100, 300));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    InkBox box = FindInk(50, 250, 200, 350, 1);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.right, 100 + image.glyphs[0].width - 1);
    EXPECT_EQ(box.top, 300 - 19);
}

// A manager built later publishes itself as Resources::I and gets fonts of its own, on its own
// textures; deleting it deletes those and leaves the first manager's fonts whole. Run in a child
// process, which is left with the second manager gone.
TEST_F(FontGlDeathTest, AManagerBuiltLaterHasFontsOfItsOwn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Write("bmpage.png", 3, 19);
    mDir.Write("one.fnt", kOnePageFont);
    EXPECT_EXIT(
        {
            BmFont* first = fontcache_GetBmFont("one.fnt");
            Resources* second = new Resources();
            BmFont* own = fontcache_GetBmFont("one.fnt");
            bool separate = own != first && fontcache_GetBmFont("one.fnt") == own &&
                            *own->mTexture != *first->mTexture &&
                            second->GetTextureCount("bmpage.png") == 1;
            delete second;
            bool firstWhole = glIsTexture(first->mTexture->id) && first->mTextureScale > 0;
            fprintf(stderr, "separate %d, first whole %d\n", separate ? 1 : 0, firstWhole ? 1 : 0);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "separate 1, first whole 1\n");
}
