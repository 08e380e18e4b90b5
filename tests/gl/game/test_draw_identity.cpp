// The level screen as the game draws it (background only around an opaque map, nearest
// sampling where textures are shown 1:1, only the tiles inside the window, markers and objects
// in a few batched draw calls, the opaque bottom layers kept and copied) against the
// straightforward layer-by-layer drawing: every RGBA value of the window must be the same, on the
// busy level at several fights and on whatever levels the game ships.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/system.h"
#include "busylevel.h"
#include "drawreference.h"
#include "game/screens/gamestate.h"
#include "game/world/playable.h"
#include "glfixture.h"
#include "levelfixture.h"
#include "render/drawbatch.h"
#include "render/drawing.h"
#include "render/layercache.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
const int kBusy = 50;  // level numbers written into the per-user folder
const int kLarge = 51; // larger than the window: most of it is outside
const int kSmall = 52; // smaller than the window: background all round
const int kWidth = 1280, kHeight = 768;

class DrawIdentityTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_NE(mSystem, nullptr);
        ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("level50.png"), vktest::BusyLevelRows()));
        std::vector<std::string> large(70, std::string(90, '.'));
        for (size_t y = 0; y < large.size(); y++)
            for (size_t x = 0; x < large[y].size(); x++)
                if (x == 0 || y == 0 || x + 1 == large[y].size() || y + 1 == large.size() ||
                    (x % 7 == 3 && y % 5 != 0))
                    large[y][x] = '#';
        large[10][20] = '0';
        large[40][60] = '1';
        large[38][85] = 'E';
        ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("level51.png"), large));
        ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("level52.png"),
                                          {"#####", "#0.+#", "#.L.#", "#XX^#", "#####"}));
        mFolder.reset(new vktest::ConfigFolderScope(mDir.Path()));
        mGame.reset(new GameState(mSystem));
    }
    void TearDown() override
    {
        mGame.reset();
        mFolder.reset();
    }

    // Draws the screen both ways and counts the RGBA values that differ; checks that the game's
    // drawing really went through the batch, in few draw calls.
    void ExpectSamePicture(const std::string& what)
    {
        vktest::ClearWindow();
        vktest::ReferenceDraw(mGame.get());
        std::vector<vktest::Pixel> reference = vktest::ReadRegion(0, 0, kWidth, kHeight);

        // The first draw after a change, and a second one that finds the texture filters, the
        // opacity caches and the batch as the first left them: both give the reference.
        for (int pass = 0; pass < 2; pass++)
        {
            SCOPED_TRACE(pass == 0 ? "first" : "second");
            vktest::ClearWindow();
            long before = drawbatch_DrawCalls();
            long captures = layercache_Captures();
            mGame->Draw();
            long batches = drawbatch_DrawCalls() - before;
            // The kept bottom layers are drawn again only when something under them changed.
            if (pass == 1)
            {
                EXPECT_EQ(layercache_Captures(), captures) << what;
            }
            std::vector<vktest::Pixel> fast = vktest::ReadRegion(0, 0, kWidth, kHeight);
            Compare(what + (pass == 0 ? "_first" : "_second"), reference, fast);
            EXPECT_GE(batches, 1) << what << ": the batch was not used";
            EXPECT_LE(batches, 12) << what;
        }
    }

    void Compare(const std::string& what, const std::vector<vktest::Pixel>& reference,
                 const std::vector<vktest::Pixel>& fast)
    {
        ASSERT_EQ(reference.size(), fast.size());
        long differences = 0;
        size_t first = 0;
        for (size_t i = 0; i < fast.size(); i++)
        {
            const vktest::Pixel& a = reference[i];
            const vktest::Pixel& b = fast[i];
            int d = (a.r != b.r) + (a.g != b.g) + (a.b != b.b) + (a.a != b.a);
            if (d > 0 && differences == 0)
                first = i;
            differences += d;
        }
        if (differences > 0)
            vktest::SaveWindow("/tmp/vk_draw_identity_" + what + ".png");
        EXPECT_EQ(differences, 0) << what << ": first at (" << first % kWidth << ", "
                                  << first / kWidth << ")";
    }

    // The frame the System draws, over leftovers of another picture in the window, against
    // the layer-by-layer drawing: every RGBA value the same.
    void ExpectSystemFrameIsTheReference()
    {
        vktest::ClearWindow();
        vktest::ReferenceDraw(mGame.get());
        std::vector<vktest::Pixel> reference = vktest::ReadRegion(0, 0, kWidth, kHeight);
        vktest::ClearWindow();
        DrawFilledRect(Vector(0, 0), Vector(kWidth, kHeight), Color(0.2f, 0.9f, 0.4f, 1));
        State* current = mSystem->mCurrentState;
        mSystem->mCurrentState = mGame.get();
        mSystem->DrawFrame();
        mSystem->mCurrentState = current;
        std::vector<vktest::Pixel> drawn = vktest::ReadRegion(0, 0, kWidth, kHeight);
        EXPECT_EQ(0, memcmp(reference.data(), drawn.data(), drawn.size() * sizeof(vktest::Pixel)));
    }

    void SelectAll() { mGame->SelectPlayables(Vector(-100, -100), Vector(5000, 5000)); }

    // One frame as the loop draws it, over what the window holds from the last one.
    std::vector<vktest::Pixel> DrawSystemFrame()
    {
        State* current = mSystem->mCurrentState;
        mSystem->mCurrentState = mGame.get();
        mSystem->DrawFrame();
        mSystem->mCurrentState = current;
        return vktest::ReadRegion(0, 0, kWidth, kHeight);
    }

    // Plays `frames` frames of `updates` updates each; every frame is drawn over the last one
    // and then again with the whole kept picture copied, and both must be the same. Returns
    // how many of the frames put back only part of the picture.
    long PlayFramesOverTheLast(const std::string& what, int frames, int updates,
                               bool underHud = false)
    {
        long partial = layercache_PartialShows();
        DrawSystemFrame();
        for (int frame = 0; frame < frames; frame++)
        {
            for (int i = 0; i < updates && mGame->mStatus == StatusPlaying; i++)
                mGame->Update(0.016f);
            // What comes and goes over the kept layers: the pause banner, a selection box over
            // the HUD line, and (where asked) a unit that walks under the HUD line and away.
            mGame->mPaused = frame % 7 == 3;
            mGame->mPressActive = frame % 5 == 2 ? 1 : 0;
            mGame->mPressStart = Vector(250, 20);
            mGame->mPressPosition = Vector(700, 90);
            if (underHud && !mGame->mObjects.empty())
                mGame->mObjects.front()->mPosition =
                    frame % 3 == 1 ? Vector(330, -30) : Vector(100, 100);
            std::vector<vktest::Pixel> overLast = DrawSystemFrame();
            layercache_SetPartialEnabled(false);
            std::vector<vktest::Pixel> whole = DrawSystemFrame();
            layercache_SetPartialEnabled(true);
            Compare(what + "_frame" + std::to_string(frame), whole, overLast);
        }
        mGame->mPaused = false;
        mGame->mPressActive = 0;
        return layercache_PartialShows() - partial;
    }

    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mFolder;
    std::unique_ptr<GameState> mGame;
};

TEST_F(DrawIdentityTest, BusyLevelFightsAreDrawnPixelForPixel)
{
    for (int units : {0, 10, 100, 200})
    {
        vktest::SetUpBusyLevel(mGame.get(), kBusy, units, 300);
        SelectAll();
        ASSERT_FALSE(mGame->mSelection.empty() && units > 0);
        ExpectSamePicture("busy" + std::to_string(units));
    }
}

TEST_F(DrawIdentityTest, SelectionBoxAndEndMessagesAreDrawnPixelForPixel)
{
    vktest::SetUpBusyLevel(mGame.get(), kBusy, 40, 200);
    mGame->mPressActive = 1;
    mGame->mPressStart = Vector(700, 200);
    mGame->mPressPosition = Vector(400, 500);
    ExpectSamePicture("box");
    mGame->mPressActive = 0;
    mGame->mStatus = StatusFailed;
    ExpectSamePicture("failed");
    mGame->mStatus = StatusWon;
    ExpectSamePicture("won");
}

TEST_F(DrawIdentityTest, ShippedLevelsAreDrawnPixelForPixel)
{
    // Whatever the shipped levels hold: their first frame, then a while into play with the
    // squad selected, intruders in and doors moving.
    for (int level : {1, 2})
    {
        mGame->LoadLevel(level);
        ASSERT_NE(mGame->mImage, nullptr);
        ExpectSamePicture("level" + std::to_string(level) + "start");
        SelectAll();
        for (int i = 0; i < 900 && mGame->mStatus == StatusPlaying; i++)
            mGame->Update(0.016f);
        ExpectSamePicture("level" + std::to_string(level) + "later");
    }
}

TEST_F(DrawIdentityTest, LevelsLargerAndSmallerThanTheWindowAreDrawnPixelForPixel)
{
    mGame->LoadLevel(kLarge);
    ASSERT_NE(mGame->mImage, nullptr);
    ExpectSamePicture("large");
    mGame->LoadLevel(kSmall);
    ASSERT_NE(mGame->mImage, nullptr);
    ExpectSamePicture("small");
}

TEST_F(DrawIdentityTest, TheKeptBottomLayersFollowTheLevelAndCanBeSwitchedOff)
{
    // Each level has other tiles under the window: the first draw keeps them anew.
    for (int level : {kBusy, kLarge, kSmall, 1})
    {
        SCOPED_TRACE(level);
        mGame->LoadLevel(level);
        ASSERT_NE(mGame->mImage, nullptr);
        long captures = layercache_Captures();
        ExpectSamePicture("kept" + std::to_string(level));
        EXPECT_EQ(layercache_Captures(), captures + 1);
    }
    // Switched off, the layers are drawn into the window every frame, to the same picture.
    layercache_SetEnabled(false);
    mGame->LoadLevel(kBusy);
    long captures = layercache_Captures();
    ExpectSamePicture("notkept");
    EXPECT_EQ(layercache_Captures(), captures);
    layercache_SetEnabled(true);
}

TEST_F(DrawIdentityTest, TheSystemSkipsTheClearOnlyWhereTheLevelPaintsEveryPixel)
{
    EXPECT_FALSE(mGame->CoversWindow()) << "no level loaded: nothing is drawn";
    for (int level : {kBusy, kSmall, 1})
    {
        SCOPED_TRACE(level);
        if (level == kBusy)
            vktest::SetUpBusyLevel(mGame.get(), kBusy, 30, 200);
        else
            mGame->LoadLevel(level);
        EXPECT_TRUE(mGame->CoversWindow());
        // The level paints over every leftover of another picture in the window.
        ExpectSystemFrameIsTheReference();
    }
}

TEST_F(DrawIdentityTest, FramesDrawnOverTheLastPutBackOnlyWhatWasDrawnOver)
{
    // Where the back buffer is kept, each frame copies back only the cells the last frame drew
    // over (units, shots, particles, the HUD, the banner); otherwise it copies the whole
    // picture. Either way the frame is the one a whole copy gives.
    struct Case
    {
        const char* what;
        int level, units, frames, updates;
        bool kept;
        bool expectPartial;
        bool underHud;
    };
    const Case cases[] = {
        {"busy100", kBusy, 100, 12, 5, true, true, false},
        {"busy10", kBusy, 10, 12, 9, true, true, true},
        {"level1", 1, 0, 20, 40, true, true, false},
        {"level1_still", 1, 0, 12, 1, true, true, false},
        {"level1_underhud", 1, 0, 12, 1, true, true, true},
        {"level1_notkept", 1, 0, 5, 40, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.units > 0)
            vktest::SetUpBusyLevel(mGame.get(), c.level, c.units, 200);
        else
            mGame->LoadLevel(c.level);
        ASSERT_NE(mGame->mImage, nullptr);
        SelectAll();
        layercache_SetBackBufferKept(c.kept);
        long skips = layercache_HeldSkips();
        long partial = PlayFramesOverTheLast(c.what, c.frames, c.updates, c.underHud);
        // The HUD line, unchanged within a second, is left in the window on some frames.
        if (c.expectPartial)
        {
            EXPECT_GT(partial, c.frames / 2);
            EXPECT_GT(layercache_HeldSkips(), skips);
        }
        else
        {
            EXPECT_EQ(partial, 0);
            EXPECT_EQ(layercache_HeldSkips(), skips);
        }
    }
    layercache_SetBackBufferKept(true);
}

TEST_F(DrawIdentityTest, TranslucentBackgroundAndTilesAreDrawnPixelForPixel)
{
    // A background with one translucent texel, and an atlas whose floor cell is translucent:
    // the window must be cleared, and the map blended over the whole background.
    mGame.reset();
    std::vector<unsigned char> background(64 * 64 * 4), atlas(512 * 512 * 4);
    for (size_t i = 0; i < background.size(); i += 4)
    {
        background[i] = static_cast<unsigned char>(i % 251);
        background[i + 1] = 90;
        background[i + 2] = 160;
        background[i + 3] = i == 4 * 700 ? 128 : 255;
    }
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++)
        {
            unsigned char* p = &atlas[(static_cast<size_t>(y) * 512 + x) * 4];
            int cell = 16 * (y / 32) + x / 32;
            p[0] = static_cast<unsigned char>(x * 7 + y);
            p[1] = static_cast<unsigned char>(cell * 13);
            p[2] = static_cast<unsigned char>(y * 3);
            p[3] = cell == 4 && (x + y) % 5 == 0 ? 100 : 255;
        }
    ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("background.png"), 64, 64, background));
    ASSERT_TRUE(vktest::WriteRgbaPng(mDir.File("tiles.png"), 512, 512, atlas));
    mGame.reset(new GameState(mSystem));
    ASSERT_EQ(mGame->mBackgroundTexture->width, 64);
    vktest::SetUpBusyLevel(mGame.get(), kBusy, 20, 100);
    EXPECT_FALSE(mGame->CoversWindow());
    ExpectSamePicture("translucent");
    // The System clears the window first, or the leftovers would show through.
    ExpectSystemFrameIsTheReference();
}

TEST_F(DrawIdentityTest, WithBatchingOffEveryShapeIsItsOwnDrawAndThePictureIsTheSame)
{
    vktest::SetUpBusyLevel(mGame.get(), kBusy, 20, 200);
    vktest::ClearWindow();
    mGame->Draw();
    std::vector<vktest::Pixel> batched = vktest::ReadRegion(0, 0, kWidth, kHeight);
    drawbatch_SetEnabled(false);
    long before = drawbatch_DrawCalls();
    vktest::ClearWindow();
    mGame->Draw();
    long after = drawbatch_DrawCalls();
    std::vector<vktest::Pixel> direct = vktest::ReadRegion(0, 0, kWidth, kHeight);
    drawbatch_SetEnabled(true);
    EXPECT_EQ(after, before);
    EXPECT_EQ(0, memcmp(batched.data(), direct.data(), batched.size() * sizeof(vktest::Pixel)));
}
} // namespace
