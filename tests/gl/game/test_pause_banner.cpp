// The pause banner with the shipped font: it lies wholly in the band above the map, right of the
// HUD line and inside the window, on both shipped levels and on levels smaller and larger than
// the window, and it is the only change to the picture: the map under it and the HUD line stay
// as they are while paused, and resuming gives the picture back exactly; it keeps its place
// while the countdown's digits change. With a font of the per-user folder twice as large, it
// still keeps to the band, drawn smaller left of the HUD line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform.h"
#include "game/world/level.h"
#include "levelfixture.h"
#include "shippedlevel.h"
#include "test_data_util.h"

namespace
{
const int kWidth = 1280, kHeight = 768;

bool Light(const vktest::Pixel& p)
{
    return p.r > 200 && p.g > 200 && p.b > 200;
}

bool Same(const vktest::Pixel& a, const vktest::Pixel& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The box [left, right] x [top, bottom] of the pixels for which a test holds; empty when none.
struct Extent
{
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
    void Add(int x, int y)
    {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

// What pausing changed, the light pixels among those (the banner's words), and the HUD line's
// words as drawn while playing (light pixels above the map, where nothing else is light).
void Compare(const std::vector<vktest::Pixel>& playing, const std::vector<vktest::Pixel>& paused,
             Extent* changed, Extent* text, Extent* hud)
{
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
        {
            const vktest::Pixel &a = playing[y * kWidth + x], &b = paused[y * kWidth + x];
            if (y < kMapTop && Light(a))
                hud->Add(x, y);
            if (Same(a, b))
                continue;
            changed->Add(x, y);
            if (Light(b))
                text->Add(x, y);
        }
}

class PauseBannerTest : public ShippedLevelTest
{
protected:
    std::vector<vktest::Pixel> Frame()
    {
        vktest::ClearWindow();
        mGame->Draw();
        return vktest::ReadRegion(0, 0, kWidth, kHeight);
    }
    // The frames before, while and after a pause, with a few ticks of play before.
    void PauseOnce(std::vector<vktest::Pixel>* playing, std::vector<vktest::Pixel>* paused,
                   std::vector<vktest::Pixel>* resumed)
    {
        for (int i = 0; i < 5; i++)
            mGame->Update(1.0f / 60);
        *playing = Frame();
        mGame->KeyDown(0, Platform::KeySpace);
        ASSERT_TRUE(mGame->mPaused);
        *paused = Frame();
        mGame->KeyDown(0, Platform::KeySpace);
        ASSERT_FALSE(mGame->mPaused);
        *resumed = Frame();
    }
};

TEST_F(PauseBannerTest, TheBannerLiesAboveTheMapAndBesideTheHudLine)
{
    // Level 1 and 2 as shipped; levels of the per-user folder larger than the window (cut at
    // its right and bottom edges) and much smaller than it.
    ASSERT_TRUE(vktest::WriteLevelPng(mConfig.File("level51.png"),
                                      std::vector<std::string>(30, std::string(60, '.'))));
    ASSERT_TRUE(vktest::WriteLevelPng(mConfig.File("level52.png"), {"#####", "#0.+#", "#####"}));
    for (int level : {1, 2, 51, 52})
    {
        SCOPED_TRACE("level " + std::to_string(level));
        mGame->LoadLevel(level);
        ASSERT_NE(mGame->mImage, nullptr);
        std::vector<vktest::Pixel> playing, paused, resumed;
        PauseOnce(&playing, &paused, &resumed);

        Extent changed, text, hud;
        Compare(playing, paused, &changed, &text, &hud);
        ASSERT_FALSE(changed.Empty()) << "pausing shows a banner";
        ASSERT_FALSE(hud.Empty());
        ASSERT_FALSE(text.Empty()) << "the banner's words";

        // Wholly in the band above the map, inside the window, clear of the HUD's words.
        EXPECT_LT(changed.bottom, kMapTop);
        EXPECT_GT(changed.top, 0);
        EXPECT_LT(changed.right, kWidth - 1);
        EXPECT_GT(changed.left, hud.right);
        // Nothing from the map's top edge down changes, and neither does the HUD line.
        size_t mapStart = static_cast<size_t>(kMapTop) * kWidth;
        EXPECT_EQ(0, memcmp(playing.data() + mapStart, paused.data() + mapStart,
                            (playing.size() - mapStart) * sizeof(vktest::Pixel)))
            << "the map changed while paused";
        for (int y = hud.top; y <= hud.bottom; y++)
            for (int x = hud.left; x <= hud.right; x++)
                ASSERT_TRUE(Same(playing[y * kWidth + x], paused[y * kWidth + x]))
                    << "the HUD line at " << x << "," << y;

        // Large enough to read: "Paused" about as tall as the HUD's capitals, the line of words
        // longer than the word alone.
        EXPECT_GE(text.bottom - text.top, (hud.bottom - hud.top) * 3 / 4);
        EXPECT_GT(text.right - text.left, 200);
        // On a dark panel: the panel's corner is darker than what lies beneath.
        const vktest::Pixel &under = playing[(changed.top + 1) * kWidth + changed.left + 1],
                            &over = paused[(changed.top + 1) * kWidth + changed.left + 1];
        EXPECT_LT(over.r + over.g + over.b, under.r + under.g + under.b);

        EXPECT_EQ(0, memcmp(playing.data(), resumed.data(), playing.size() * sizeof(vktest::Pixel)))
            << "the picture differs after resuming";
    }
}

TEST_F(PauseBannerTest, TheBannerKeepsItsPlaceWhileTheSecondsChange)
{
    // Countdowns of narrow and wide digits: the banner's pixels stay the same, in place.
    mGame->LoadLevel(1);
    ASSERT_NE(mGame->mImage, nullptr);
    Extent first;
    std::vector<vktest::Pixel> firstPaused;
    for (float left : {180.0f, 171.5f, 111.2f, 88.9f, 40.0f, 0.4f})
    {
        SCOPED_TRACE("time left " + std::to_string(left));
        mGame->mTimeLeft = left;
        std::vector<vktest::Pixel> playing = Frame();
        mGame->KeyDown(0, Platform::KeySpace);
        std::vector<vktest::Pixel> paused = Frame();
        mGame->KeyDown(0, Platform::KeySpace);
        Extent changed, text, hud;
        Compare(playing, paused, &changed, &text, &hud);
        ASSERT_FALSE(changed.Empty());
        EXPECT_GT(changed.left, hud.right) << "clear of the HUD line";
        if (firstPaused.empty())
        {
            first = changed;
            firstPaused = paused;
            continue;
        }
        EXPECT_EQ(changed.left, first.left);
        EXPECT_EQ(changed.top, first.top);
        EXPECT_EQ(changed.right, first.right);
        EXPECT_EQ(changed.bottom, first.bottom);
        for (int y = first.top; y <= first.bottom; y++)
            for (int x = first.left; x <= first.right; x++)
                ASSERT_TRUE(Same(paused[y * kWidth + x], firstPaused[y * kWidth + x]))
                    << x << "," << y;
    }
}

// The shipped descriptor with every metric doubled, the page's stated size too, so that the
// glyphs are the same pictures at twice the size, in the per-user folder before the level
// screen is built (fonts are cached by name for the life of the process's resource manager).
class LargeFontBannerTest : public PauseBannerTest
{
protected:
    void SetUp() override
    {
        std::ifstream in(datatest::AssetPath("stardos_stencil_bold_314.fnt"));
        ASSERT_TRUE(in.good());
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string descriptor = bytes.str(), doubled;
        std::regex metric(
            R"(\b(lineHeight|base|scaleW|scaleH|x|y|width|height|xoffset|yoffset|xadvance)=(-?\d+))");
        size_t copied = 0;
        int changes = 0;
        for (std::sregex_iterator at(descriptor.begin(), descriptor.end(), metric), end; at != end;
             ++at, ++changes)
        {
            doubled += descriptor.substr(copied, at->position() - copied);
            doubled += (*at)[1].str() + "=" + std::to_string(2 * std::stoi((*at)[2].str()));
            copied = at->position() + at->length();
        }
        doubled += descriptor.substr(copied);
        ASSERT_GT(changes, 95 * 7);
        std::ofstream(mConfig.File("stardos_stencil_bold_314.fnt")) << doubled;
        PauseBannerTest::SetUp();
        if (mGame && mGame->mHudText.mFont->lineHeight != 2 * 657)
            GTEST_SKIP() << "this process already holds the shipped font; run the case by itself "
                            "(as CTest does)";
    }
};

TEST_F(LargeFontBannerTest, ItShrinksIntoTheBandLeftOfTheHudLine)
{
    // The HUD line now reaches nearly across the window (and into the map: that is the
    // designed HUD's business); the banner must still keep to the band.
    mGame->LoadLevel(1);
    ASSERT_NE(mGame->mImage, nullptr);
    std::vector<vktest::Pixel> playing, paused, resumed;
    PauseOnce(&playing, &paused, &resumed);
    Extent changed, text, hud;
    Compare(playing, paused, &changed, &text, &hud);
    ASSERT_FALSE(hud.Empty());
    ASSERT_GT(hud.right - hud.left, 800) << "the larger font is in use";
    ASSERT_FALSE(text.Empty()) << "the banner's words";
    EXPECT_LT(changed.bottom, kMapTop);
    EXPECT_GT(changed.top, 0);
    EXPECT_GT(changed.left, 0);
    EXPECT_LT(changed.right, hud.left);
    EXPECT_GT(text.right - text.left, 100) << "still a line of words";
    EXPECT_EQ(0, memcmp(playing.data(), resumed.data(), playing.size() * sizeof(vktest::Pixel)));
}
} // namespace
