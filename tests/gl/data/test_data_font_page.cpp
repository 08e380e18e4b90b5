// The shipped font page holds one sample per 2 x 2 font pixels. Against a page with one sample
// per font pixel and the same metrics (made by the generator in the test), every text the game
// draws, at the scale it draws it, covers the same pixels but for its anti-aliased edges and
// the narrowest gaps of the stencil face.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "glfixture.h"
#include "render/resources.h"
#include "tempdir.h"
#include "testenv.h"
#include "text/bmfont.h"
#include "text/fontcache.h"

namespace
{
struct GameText
{
    const char* text;
    float scale;
};

// Every text the game draws, with its scale.
const GameText kTexts[] = {
    {"Level: 2, Time Remaining: 2:59", 0.1f},
    {"Level: 1, Time Remaining: 0:07", 0.1f},
    {"Vaultkeep", 0.13f},
    {"Start", 0.08f},
    {"Mute Music", 0.07f},
    {"You Failed with 2:59 seconds left, try again!", 0.07f},
    {"You won, nicely done!", 0.07f},
    // A hint line with the two characters beyond ASCII, at the hint lines' scale.
    {"Click to try again \xC2\xB7 Options \xE2\x86\x92 Assists make fights easier", 0.05f},
};

// The window's pixels after drawing the text in white, centred, then at a fractional offset.
std::vector<vktest::Pixel> Draw(BmFont* font, const GameText& g)
{
    vktest::ClearWindow();
    DfCompiledText text(font);
    text.SetScale(g.scale);
    text.SetText("%s", g.text);
    text.DrawCentered(Vector(640, 200));
    text.Draw(Vector(37.5f, 500.25f));
    return vktest::ReadRegion(0, 0, 1280, 768);
}
} // namespace

TEST_F(GlTest, HalfResolutionPageDrawsEveryGameTextAsTheFullPage)
{
    std::string generator = vktest::GeneratorPath();
    ASSERT_FALSE(generator.empty());
    vktest::TempDir dir;
    std::string command = "'" + generator + "' --fullres-font '" + dir.Path() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    vktest::ConfigFolderScope folder(dir.Path());

    BmFont* shipped = fontcache_GetBmFont("stardos_stencil_bold_314.fnt");
    BmFont* full = fontcache_GetBmFont("fullres.fnt");
    ASSERT_EQ(shipped->mTexture->width * 2, full->mTexture->width);
    ASSERT_EQ(full->mTexture->width, full->scaleW);
    EXPECT_EQ(shipped->lineHeight, full->lineHeight);
    EXPECT_EQ(shipped->base, full->base);
    std::vector<char32_t> codes = {0xB7, 0x2192}; // and printable ASCII
    for (char32_t c = 32; c < 127; ++c)
        codes.push_back(c);
    for (char32_t c : codes)
    {
        const BmChar &a = shipped->GetChar(c), &b = full->GetChar(c);
        EXPECT_TRUE(a.width == b.width && a.height == b.height && a.xoffset == b.xoffset &&
                    a.yoffset == b.yoffset && a.xadvance == b.xadvance)
            << "character " << c;
    }

    for (const GameText& g : kTexts)
    {
        SCOPED_TRACE(g.text);
        std::vector<vktest::Pixel> before = Draw(full, g);
        std::vector<vktest::Pixel> after = Draw(shipped, g);
        ASSERT_EQ(before.size(), after.size());
        int worst = 0;
        long inked = 0, changed = 0, offByMore = 0, sum = 0;
        int boxBefore[4] = {1 << 30, 1 << 30, -1, -1}, boxAfter[4] = {1 << 30, 1 << 30, -1, -1};
        auto grow = [](int* box, int x, int y)
        {
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        };
        for (size_t i = 0; i < before.size(); i++)
        {
            // White text on black: the red channel is the coverage.
            int b = before[i].r, a = after[i].r;
            int x = static_cast<int>(i % 1280), y = static_cast<int>(i / 1280);
            if (b > 127)
                grow(boxBefore, x, y);
            if (a > 127)
                grow(boxAfter, x, y);
            if (b == 0 && a == 0)
                continue;
            inked++;
            int d = std::abs(a - b);
            worst = std::max(worst, d);
            sum += d;
            changed += d > 0;
            offByMore += d > 1;
        }
        double mean = static_cast<double>(sum) / std::max(1L, inked);
        std::printf("%-48s inked %6ld changed %5ld (by more than 1: %5ld) mean %.2f worst %d\n",
                    g.text, inked, changed, offByMore, mean, worst);
        EXPECT_GT(inked, 100);
        // The same words in the same place: the solid part's box within a pixel.
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(boxBefore[k], boxAfter[k], 1) << "side " << k;
        // Only edges change, and little on the whole. (Single pixels in the narrow stencil
        // gaps change more: the half page samples them twice as coarsely.)
        EXPECT_LT(changed, inked / 2);
        EXPECT_LE(mean, 2.5);
    }
}
