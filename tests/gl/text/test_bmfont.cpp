// BMFont text on a real window: page loading, buffers across text changes, ink where the
// layout puts it, scaling about the origin, and real descriptors from other tools.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sstream>
#include <string>
#include <vector>

#include "fonttestutil.h"
#include "glfixture.h"
#include "levelfixture.h"
#include "render/resources.h"
#include "tempdir.h"
#include "text/bmfont.h"
#include "text/fontcache.h"

using fonttest::FindInk;
using fonttest::InkBox;

namespace
{
// A 64 x 64 page with two solid white glyphs: 'A' a 16 x 16 block at (0, 0) and 'B' an
// 8 x 16 block at (24, 0); everything else transparent. A solid block is also a usable
// distance field: its edge sits where the alpha crosses one half.
void WriteTestPage(const vktest::TempDir& dir, const std::string& name)
{
    // Zero-filled RGBA, so what the fill leaves untouched has alpha 0 as well as black colour.
    // Rows run from the top, four bytes a pixel: pixel (24, 1) starts at byte (1 * 64 + 24) * 4 =
    // 352.
    std::vector<unsigned char> pixels(64 * 64 * 4, 0);
    auto fill = [&](int x0, int w)
    {
        for (int y = 0; y < 16; y++)
            for (int x = x0; x < x0 + w; x++)
                for (int c = 0; c < 4; c++)
                    pixels[(y * 64 + x) * 4 + c] = 255;
    };
    fill(0, 16);
    // Columns 16 to 23 stay empty, so filtering at the edge of one block does not pick up ink from
    // the other.
    fill(24, 8);
    // A fatal assertion in a helper returns from the helper alone: the calling test goes on, with
    // the failure recorded.
    ASSERT_TRUE(vktest::WriteRgbaPng(dir.File(name), 64, 64, pixels));
}

// The page count and the page lines are passed separately, so the caller keeps them in step or
// makes them disagree on purpose. scaleW is the width the descriptor claims; the image written by
// WriteTestPage stays 64 wide, which lets a test force a texture scale other than 1.
std::string Descriptor(int pages, const std::string& pageLines, int scaleW = 64)
{
    std::ostringstream s;
    // The expected numbers in the tests below come from these values. A quad's top is yoffset -
    // base: 0 - 16 = -16 for 'A' and 4 - 16 = -12 for 'B', whose bottom is then 4, below the
    // baseline. "AB" advances 20 + 12 = 32, and the reported height is 0.45 of the line height, 20
    // * 0.45 = 9.
    s << "info face=\"Blocks\" size=16\n"
      << "common lineHeight=20 base=16 scaleW=" << scaleW << " scaleH=64 pages=" << pages
      << " packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n"
      << pageLines << "chars count=3\n"
      << "char id=65 x=0 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15\n"
      << "char id=66 x=24 y=0 width=8 height=16 xoffset=2 yoffset=4 xadvance=12 page=0 chnl=15\n"
      << "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
    return s.str();
}

// Gives each test its own folder holding one good font and its page. Tests add further descriptors
// to mDir and load them by bare name through Resources.
class BmFontGl : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        mScope.reset(new vktest::ConfigFolderScope(mDir.Path()));
        WriteTestPage(mDir, "blocks.png");
        mDir.Write("blocks.fnt", Descriptor(1, "page id=0 file=\"blocks.png\"\n"));
    }
    void TearDown() override { mScope.reset(); }

    vktest::TempDir mDir;
    // Declared after mDir, so it is also destroyed before the folder it points to.
    std::unique_ptr<vktest::ConfigFolderScope> mScope;
};

using BmFontGlDeathTest = BmFontGl;
} // namespace

TEST_F(BmFontGl, PageIsLoadedThroughTheResourceLookupAndCached)
{
    BmFont* font = fontcache_GetBmFont("blocks.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(fontcache_GetBmFont("blocks.fnt"), font);
    ASSERT_NE(*font->mTexture, nullptr);
    EXPECT_EQ(font->mTexture->width, 64);
    EXPECT_FLOAT_EQ(font->mTextureScale, 1);
    EXPECT_EQ(Resources::I->GetTextureCount("blocks.png"), 1);

    // A page twice the stated width, and a missing page, which gives the 16 x 16 placeholder.
    mDir.Write("wide.fnt", Descriptor(1, "page id=0 file=\"blocks.png\"\n", 32));
    EXPECT_FLOAT_EQ(fontcache_GetBmFont("wide.fnt")->mTextureScale, 2);
    EXPECT_EQ(Resources::I->GetTextureCount("blocks.png"), 2);
    mDir.Write("nopage.fnt", Descriptor(1, "page id=0 file=\"nowhere.png\"\n"));
    BmFont* missing = fontcache_GetBmFont("nopage.fnt");
    EXPECT_EQ(missing->mTexture->width, 16);
    EXPECT_FLOAT_EQ(missing->mTextureScale, 16 / 64.f);
}

TEST_F(BmFontGl, PageNameOf255CharactersIsAccepted)
{
    // 254 characters and the closing quote fill the name buffer exactly.
    std::string name = std::string(250, 'p') + ".png";
    WriteTestPage(mDir, name);
    mDir.Write("long.fnt", Descriptor(1, "page id=0 file=\"" + name + "\"\n"));
    BmFont* font = fontcache_GetBmFont("long.fnt");
    EXPECT_EQ(font->mTexture->width, 64);
    EXPECT_EQ(Resources::I->GetTextureCount(name.c_str()), 1);
    EXPECT_EQ(font->mChars[66].xadvance, 12);
}

TEST_F(BmFontGl, SameTextMakesNoNewLayoutOrBuffer)
{
    BmCompiledText text("blocks.fnt");
    EXPECT_EQ(text.mVbo, nullptr);
    EXPECT_EQ(text.GetSize(), Vector(0, 0));
    // The font has no '5', yet the letter still yields a quad: six vertices of position and
    // texture coordinate, 6 * 4 = 24 floats.
    text.SetText("%d", 5);
    Vbo* first = text.mVbo;
    ASSERT_NE(first, nullptr);
    // The buffer refers to the vertex storage of the text itself, so that storage has to stay in
    // place while the buffer is in use.
    EXPECT_EQ(first->data, reinterpret_cast<float*>(text.mVertices.data()));
    EXPECT_EQ(first->float_count, 24);
    const size_t buffers = Resources::I->GetBufferCount();
    // A layout would overwrite this marker.
    text.mVertices[0] = Vector(-99, -99);
    text.SetText("%d", 5);
    EXPECT_EQ(text.mVbo, first);
    EXPECT_EQ(Resources::I->GetBufferCount(), buffers);
    EXPECT_EQ(text.mVertices[0], Vector(-99, -99));

    // A new text replaces the buffer: the old one is freed first.
    text.SetText("AB");
    ASSERT_NE(text.mVbo, nullptr);
    // One buffer freed and one made leave the count unchanged; a leaked old buffer would raise it
    // by one.
    EXPECT_EQ(Resources::I->GetBufferCount(), buffers);
    EXPECT_EQ(text.mVbo->float_count, 48);
    EXPECT_EQ(text.mVertices[0], Vector(0, -16));
}

TEST_F(BmFontGl, EmptyTextAfterAbcFreesTheBufferAndKeepsTheSize)
{
    BmCompiledText text("blocks.fnt");
    text.SetText("A%c", 'B');
    Vector size = text.GetSize();
    EXPECT_EQ(size, Vector(32, 9));
    const size_t buffers = Resources::I->GetBufferCount();
    text.SetText("%s", "");
    EXPECT_EQ(text.mVbo, nullptr);
    EXPECT_EQ(Resources::I->GetBufferCount(), buffers - 1);
    EXPECT_EQ(text.GetSize(), size);
    // The old layout stays: two glyphs of six vertices, each vertex two Vectors, make 24. Draw
    // therefore can't judge by mVertices whether there is something to draw; the null buffer marks
    // the text as empty.
    EXPECT_EQ(text.mVertices.size(), 24u);
    text.Draw(Vector(100, 100));
    EXPECT_TRUE(FindInk(0, 0, 400, 300).Empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BmFontGl, LongTextIsCutTo511Characters)
{
    BmCompiledText text("blocks.fnt");
    std::string long_(600, 'A');
    text.SetText("%s", long_.c_str());
    EXPECT_EQ(text.mText.size(), 511u);
    // The layout sees the cut text: 511 quads of 24 floats, not 600.
    EXPECT_EQ(text.mVbo->float_count, 511 * 24);
}

TEST_F(BmFontGl, PlainTextInkLiesWhereTheLayoutPutsIt)
{
    BmCompiledText text("blocks.fnt");
    text.SetText("AB");
    text.Draw(Vector(100.4f, 199.6f)); // snapped to (100, 200)
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A: x 100 to 116, y 184 to 200; B: x 122 to 130, y 188 to 204.
    InkBox a = FindInk(90, 170, 119, 220);
    EXPECT_EQ(a.left, 100);
    EXPECT_EQ(a.right, 115);
    EXPECT_EQ(a.top, 184);
    EXPECT_EQ(a.bottom, 199);
    InkBox b = FindInk(119, 170, 150, 220);
    EXPECT_EQ(b.left, 122);
    EXPECT_EQ(b.right, 129);
    EXPECT_EQ(b.top, 188);
    EXPECT_EQ(b.bottom, 203);
    EXPECT_TRUE(vktest::PixelNear(vktest::ReadPixel(108, 192), 255, 255, 255));
}

TEST_F(BmFontGl, DistanceFieldTextScalesAboutItsOriginInItsColour)
{
    DfCompiledText text("blocks.fnt");
    text.SetText("AB");
    text.SetColor(1, 0, 0, 1);
    // Ink extents at scale s and 2s from the same origin.
    InkBox boxes[2];
    const float scales[2] = {2, 4};
    for (int i = 0; i < 2; i++)
    {
        // Both passes draw from the same origin, so ink left by the first would mix into the
        // second measurement.
        vktest::ClearWindow();
        text.SetScale(scales[i]);
        text.Draw(Vector(300, 500));
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        boxes[i] = FindInk(200, 300, 700, 700);
        ASSERT_FALSE(boxes[i].Empty()) << "scale " << scales[i];
        // The last argument picks the colour channel; 1 is green, which pure red text must leave
        // empty.
        EXPECT_TRUE(FindInk(200, 300, 700, 700, 1).Empty()) << "only red ink";
        // The size comes from advances and line height, not from ink: at scale 2 it is 64 x 18,
        // while the ink covers about 60 x 40.
        EXPECT_EQ(text.GetSize(), Vector(32 * scales[i], 9 * scales[i]));
    }
    // The whole line spans x 0 to 30 and y -16 to 4 in font pixels about the origin.
    for (int i = 0; i < 2; i++)
    {
        float s = scales[i];
        EXPECT_NEAR(boxes[i].left, 300, 1) << s;
        // Adding 1 turns the last inked pixel into an outer edge: 300 + 30 * 2 = 360 at scale 2.
        // The tolerance allows for the soft edge of a filtered distance field.
        EXPECT_NEAR(boxes[i].right + 1, 300 + 30 * s, 1.5) << s;
        EXPECT_NEAR(boxes[i].top, 500 - 16 * s, 1) << s;
        EXPECT_NEAR(boxes[i].bottom + 1, 500 + 4 * s, 1.5) << s;
    }
    EXPECT_NEAR(boxes[1].Width(), 2 * boxes[0].Width(), 2);
    EXPECT_NEAR(boxes[1].Height(), 2 * boxes[0].Height(), 2);
}

TEST_F(BmFontGl, DrawCenteredPutsTheTextAroundThePoint)
{
    DfCompiledText text("blocks.fnt");
    text.SetText("A");
    text.SetScale(2);
    // Size (40, 18): the origin goes to (620, 393); the block spans x 620 to 652, y 361 to 393.
    text.DrawCentered(Vector(640, 384));
    InkBox box = FindInk(560, 320, 720, 440);
    EXPECT_NEAR(box.left, 620, 1);
    EXPECT_NEAR(box.right + 1, 652, 1);
    EXPECT_NEAR(box.top, 361, 1);
    EXPECT_NEAR(box.bottom + 1, 393, 1);
}

TEST_F(BmFontGl, FontWithoutPagesDrawsNothing)
{
    mDir.Write("nopages.fnt", Descriptor(0, ""));
    BmFont* font = fontcache_GetBmFont("nopages.fnt");
    EXPECT_EQ(*font->mTexture, nullptr);
    DfCompiledText df(font);
    BmCompiledText plain(font);
    df.SetText("AB");
    plain.SetText("AB");
    EXPECT_NE(df.mVbo, nullptr);
    EXPECT_EQ(df.GetSize(), Vector(32, 9));
    EXPECT_EQ(plain.MeasureWidth("A B", 3), 42);
    glBindTexture(GL_TEXTURE_2D, 0);
    df.Draw(Vector(100, 200));
    plain.Draw(Vector(100, 200));
    plain.DrawCentered(Vector(100, 200));
    EXPECT_TRUE(FindInk(0, 100, 300, 300).Empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BmFontGl, AngelCodeFontWithItsPageLoadsAndLaysOutText)
{
    mDir.Write("anton_latin.fnt", fonttest::ReadThirdParty("bmfont/angelcode/anton_latin.fnt"));
    mDir.Write("anton_latin_0.png", fonttest::ReadThirdParty("bmfont/angelcode/anton_latin_0.png"));
    BmFont* font = fontcache_GetBmFont("anton_latin.fnt");
    EXPECT_EQ(font->lineHeight, 65);
    EXPECT_EQ(font->base, 52);
    EXPECT_EQ(font->pages, 1);
    ASSERT_NE(*font->mTexture, nullptr);
    EXPECT_EQ(font->mTexture->width, 256);
    EXPECT_FLOAT_EQ(font->mTextureScale, 1);
    const BmChar& a = font->mChars['A'];
    EXPECT_EQ(a.x, 174);
    EXPECT_EQ(a.y, 69);
    EXPECT_EQ(a.width, 18);
    EXPECT_EQ(a.height, 32);
    EXPECT_EQ(a.yoffset, 20);
    EXPECT_EQ(font->mChars[126].xadvance, 18); // the last char line
    EXPECT_EQ(font->mChars[13].xadvance, 8);

    BmCompiledText text(font);
    text.SetText("Anton");
    EXPECT_EQ(text.GetSize(), Vector(18 + 18 + 11 + 18 + 18, 65 * 0.45f));
    EXPECT_EQ(text.MeasureWidth("Anton", 5), 83);
    // 'A' spans x 0 to 18 and y 20 - 52 to 52 - 52 about the origin.
    EXPECT_EQ(text.mVertices[0], Vector(0, -32));
    EXPECT_EQ(text.mVertices[8], Vector(18, 0));

    text.Draw(Vector(200, 300));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    InkBox box = FindInk(150, 230, 350, 350);
    ASSERT_FALSE(box.Empty());
    EXPECT_GE(box.left, 200);
    EXPECT_LE(box.right, 283);
    EXPECT_GE(box.top, 300 - 32);
    EXPECT_LE(box.bottom, 301); // the o reaches one pixel below the baseline
    EXPECT_GT(box.Width(), 70);
    EXPECT_GT(box.Height(), 25);
}

TEST_F(BmFontGl, AngelCodeDescriptorsWithoutTheirPagesStillLoad)
{
    // Pages that are missing or not PNG give the placeholder.
    const char* files[] = {"font.fnt", "simple.fnt"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        std::string name = std::string("noimage_") + file;
        mDir.Write(name, fonttest::ReadThirdParty(std::string("bmfont/angelcode-descriptor-only/") +
                                                  file));
        BmFont* font = fontcache_GetBmFont(name.c_str());
        EXPECT_EQ(font->mTexture->width, 16);
        EXPECT_FLOAT_EQ(font->mTextureScale, 16 / 256.f);
        EXPECT_EQ(font->mChars['a'].xadvance, 15);
    }
}

TEST_F(BmFontGlDeathTest, SecondPageIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mDir.Write("two.fnt", Descriptor(2, "page id=0 file=\"blocks.png\"\n"
                                        "page id=1 file=\"blocks.png\"\n"));
    EXPECT_DEATH(fontcache_GetBmFont("two.fnt"),
                 "\nAssertion 'Invalid font file: multiple pages' failed at src/bmfont:[0-9]+ in "
                 "BmFont");
}

// Real descriptors that name a page and are then refused by a later line.
TEST_F(BmFontGlDeathTest, ThirdPartyDescriptorsEndWithTheirFormatError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* file;
        const char* report;
    } cases[] = {
        {"angelcode-descriptor-only/medium.txt", "multiple pages"},
        {"other-tools/arial.fnt", "chars header"},
        {"angelcode-descriptor-only/simple-spaces.fnt", "chars header"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        mDir.Write("third.fnt", fonttest::ReadThirdParty(std::string("bmfont/") + c.file));
        EXPECT_DEATH(fontcache_GetBmFont("third.fnt"),
                     std::string("\nAssertion 'Invalid font file: ") + c.report +
                         "' failed at src/bmfont:[0-9]+ in BmFont");
    }
}

namespace
{
// The whole window as RGBA bytes.
std::vector<unsigned char> WindowBytes()
{
    std::vector<unsigned char> pixels(1280 * 768 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1280, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Distance-field texts at a tenth of the font size up to magnified, and the same line through
// the plain colour-texture program (which reads all four channels), on a cleared window.
std::vector<unsigned char> DrawPageTexts(BmFont* font)
{
    vktest::ClearWindow();
    DfCompiledText df(font);
    df.SetText("Vaultkeep 0123 &?");
    const float scales[] = {0.1f, 0.23f, 0.5f, 1.3f};
    for (int i = 0; i < 4; i++)
    {
        df.SetScale(scales[i]);
        df.SetColor(0.9f, 0.6f, 0.2f, 0.8f);
        df.Draw(Vector(20.5f + 30 * i, 120.0f + 150 * i));
    }
    BmCompiledText plain(font);
    plain.SetText("Vk");
    plain.Draw(Vector(700, 700));
    return WindowBytes();
}
} // namespace

TEST_F(BmFontGl, TheShippedPageHeldAsOneChannelDrawsWhatItsRgbaFileDrew)
{
    // The shipped font, not the per-user folder's test page.
    BmFont* font = fontcache_GetBmFont("stardos_stencil_bold_314.fnt");
    ASSERT_NE(*font->mTexture, nullptr);
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, font->mTexture->id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_INTENSITY8);
    std::vector<unsigned char> oneChannel = DrawPageTexts(font);

    // The same texture filled as before, with the premultiplied RGBA of the file.
    ImageData* image = Resources::LoadShippedImage("stardos_stencil_bold_314.png");
    ASSERT_EQ(image->internalFormat, static_cast<unsigned int>(GL_RGBA));
    size_t count = static_cast<size_t>(image->width) * image->height;
    for (unsigned char* p = image->pixels; p < image->pixels + count * 4; p += 4)
        for (int c = 0; c < 3; c++)
            p[c] = static_cast<unsigned char>(((p[3] + 1u) * p[c]) >> 8);
    glBindTexture(GL_TEXTURE_2D, font->mTexture->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->pixels);
    imageloader_destroy(image);
    std::vector<unsigned char> rgba = DrawPageTexts(font);

    EXPECT_FALSE(FindInk(0, 0, 1280, 768).Empty());
    size_t differing = 0;
    for (size_t i = 0; i < rgba.size(); i++)
        differing += rgba[i] != oneChannel[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

TEST_F(BmFontGl, AUserPageInColourKeepsItsColours)
{
    // The test page with its 'A' block red: no longer white, so held as RGBA as drawn.
    std::vector<unsigned char> pixels(64 * 64 * 4, 0);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
        {
            unsigned char* p = &pixels[(y * 64 + x) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("red.png"), 64, 64, pixels));
    mDir.Write("red.fnt", Descriptor(1, "page id=0 file=\"red.png\"\n"));
    struct Case
    {
        const char* font;
        GLint format;
        unsigned char green; // of the drawn 'A' block
    };
    const Case cases[] = {{"blocks.fnt", GL_INTENSITY8, 255}, {"red.fnt", GL_RGBA, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.font);
        BmFont* font = fontcache_GetBmFont(c.font);
        GLint format = 0;
        glBindTexture(GL_TEXTURE_2D, font->mTexture->id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(format, c.format);
        vktest::ClearWindow();
        BmCompiledText plain(font);
        plain.SetText("A");
        plain.Draw(Vector(100, 200));
        unsigned char pixel[4] = {};
        glReadPixels(108, 768 - 192, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], c.green);
        EXPECT_EQ(pixel[3], 255);
    }
}
