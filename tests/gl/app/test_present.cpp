// The present step in a real window: a picture of another size than the window is drawn
// offscreen and copied into the fitted rectangle, the bars are painted black every frame, and
// the level's kept bottom layers come out the same inside it as drawn layer by layer.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <memory>
#include <vector>

#include "app/present.h"
#include "app/system.h"
#include "core/platform.h"
#include "game/screens/gamestate.h"
#include "glfixture.h"
#include "render/layercache.h"

namespace
{
const int kWidth = 1280, kHeight = 768;
// A picture as wide as the window and less tall: shown 1:1 between bars above and below, so
// that every pixel of it can be compared.
const int kPictureHeight = 600;
const int kBar = (kHeight - kPictureHeight) / 2;

class PresentTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_NE(mSystem, nullptr);
        mGame.reset(new GameState(mSystem));
        mGame->LoadLevel(1);
        present_SetWindow(Size::Make(kWidth, kHeight), Size::Make(kWidth, kPictureHeight));
        mSystem->SurfaceChanged(kWidth, kHeight);
    }
    void TearDown() override
    {
        present_SetWindow(Size::Make(kWidth, kHeight), Size::Make(kWidth, kHeight));
        mSystem->SurfaceChanged(kWidth, kHeight);
        layercache_SetEnabled(true);
        mGame.reset();
    }

    // Fills the window red (what a bar must not show), then draws a frame of the level.
    std::vector<vktest::Pixel> Frame()
    {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        State* current = mSystem->mCurrentState;
        mSystem->mCurrentState = mGame.get();
        mSystem->DrawFrame();
        mSystem->mCurrentState = current;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return vktest::ReadRegion(0, 0, kWidth, kHeight);
    }

    std::unique_ptr<GameState> mGame;
};

bool Black(const vktest::Pixel& p)
{
    return p.r == 0 && p.g == 0 && p.b == 0;
}
} // namespace

TEST_F(PresentTest, TheScreensSeeThePictureSize)
{
    EXPECT_TRUE(present_Scaled());
    EXPECT_EQ(Platform::GetSize(), Vector(kWidth, kPictureHeight));
}

TEST_F(PresentTest, ThePictureSitsBetweenBlackBarsAndKeptLayersDrawTheSameInIt)
{
    layercache_SetEnabled(false);
    std::vector<vktest::Pixel> direct = Frame();
    layercache_SetEnabled(true);
    long captures = layercache_Captures();
    std::vector<vktest::Pixel> captured = Frame(); // draws the bottom layers into the cache
    std::vector<vktest::Pixel> kept = Frame();     // copies them from it
    EXPECT_EQ(layercache_Captures(), captures + 1);

    const std::vector<vktest::Pixel>* frames[] = {&direct, &captured, &kept};
    for (const std::vector<vktest::Pixel>* frame : frames)
    {
        int barPixels = 0, blackBarPixels = 0, pictureLit = 0;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
            {
                const vktest::Pixel& p = (*frame)[static_cast<size_t>(y * kWidth + x)];
                if (y < kBar || y >= kBar + kPictureHeight)
                {
                    barPixels++;
                    blackBarPixels += Black(p) ? 1 : 0;
                }
                else if (!Black(p))
                    pictureLit++;
            }
        EXPECT_EQ(blackBarPixels, barPixels);
        EXPECT_GT(pictureLit, kWidth * kPictureHeight / 2) << "the level fills the picture";
    }
    int differ = 0;
    for (size_t i = 0; i < direct.size(); i++)
        if (std::memcmp(&direct[i], &kept[i], sizeof(vktest::Pixel)) != 0 ||
            std::memcmp(&direct[i], &captured[i], sizeof(vktest::Pixel)) != 0)
            differ++;
    EXPECT_EQ(differ, 0);
    // The right way up: the HUD line is white text at the picture's top, not at its bottom.
    auto whiteIn = [&](int top)
    {
        int white = 0;
        for (int y = top; y < top + 48; y++)
            for (int x = 0; x < kWidth; x++)
            {
                const vktest::Pixel& p = kept[static_cast<size_t>(y * kWidth + x)];
                white += p.r > 220 && p.g > 220 && p.b > 220 ? 1 : 0;
            }
        return white;
    };
    EXPECT_GT(whiteIn(kBar), 200);
    EXPECT_LT(whiteIn(kBar + kPictureHeight - 48), whiteIn(kBar) / 4);
}
