// The title screen's controls with the shipped font: each hit box covers the word as drawn (a
// press on the top of "Start" starts, one on the top of "Mute Music" mutes), and "Mute Music"
// lies wholly inside the window.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <memory>

#include "app/system.h"
#include "audio/sound.h"
#include "core/pointer.h"
#include "fonttestutil.h"
#include "game/screens/gamestate.h"
#include "game/screens/introstate.h"
#include "glfixture.h"
#include "levelstate.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
const int kInk = 32; // any visibly drawn pixel of white text on black

class TitleHitBoxTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_NE(mSystem, nullptr);
        // No personal files: the shipped font and levels.
        mFolder.reset(new vktest::ConfigFolderScope(mDir.Path()));
        mGame.reset(new GameState(mSystem));
        mTitle.reset(new IntroState(mSystem));
        mIdle.reset(new TitleStandIn(mSystem));
        mSavedGame = mSystem->mGameState;
        mSavedCurrent = mSystem->mCurrentState;
        mSystem->mGameState = mGame.get();
        mSystem->mCurrentState = mIdle.get();
        mSystem->mNextState = nullptr;
        vktest::ClearWindow();
        mTitle->Draw();
    }
    void TearDown() override
    {
        mSystem->mGameState = mSavedGame;
        mSystem->mCurrentState = mSavedCurrent;
        mSystem->mNextState = nullptr;
        mTitle.reset();
        mGame.reset();
        mFolder.reset();
    }

    // The drawn word around a control's centre.
    fonttest::InkBox InkAround(Vector center)
    {
        int y0 = std::max(0, static_cast<int>(center.y) - 60);
        return fonttest::FindInk(0, y0, 1280, static_cast<int>(center.y) + 60, 0, kInk);
    }

    bool PressStarts(int x, int y)
    {
        mSystem->mNextState = nullptr;
        Pointer pointer;
        pointer.position = Vector(static_cast<float>(x), static_cast<float>(y));
        pointer.isDown = true;
        mTitle->PointerDown(&pointer);
        pointer.isDown = false; // released before it goes
        bool started = mSystem->mNextState == mGame.get();
        mSystem->mNextState = nullptr;
        return started;
    }

    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mFolder;
    std::unique_ptr<GameState> mGame;
    std::unique_ptr<IntroState> mTitle;
    std::unique_ptr<TitleStandIn> mIdle; // the current state, so that a start request waits
    State* mSavedGame = nullptr;
    State* mSavedCurrent = nullptr;
};

TEST_F(TitleHitBoxTest, StartHitBoxCoversTheDrawnWord)
{
    Vector center = mTitle->GetStartPos();
    fonttest::InkBox ink = InkAround(center);
    ASSERT_FALSE(ink.Empty());
    Vector size = mTitle->mStartText.GetSize();
    EXPECT_GE(ink.top, center.y - size.y / 2) << "the top of the word lies above the hit box";
    EXPECT_LE(ink.bottom, center.y + size.y / 2);
    // Presses on the word's top row, its middle and its bottom row all start.
    int middle = (ink.left + ink.right) / 2;
    EXPECT_TRUE(PressStarts(middle, ink.top));
    EXPECT_TRUE(PressStarts(middle, (ink.top + ink.bottom) / 2));
    EXPECT_TRUE(PressStarts(middle, ink.bottom));
    EXPECT_TRUE(PressStarts(ink.left + 1, ink.top + 1));
    // Well above the word nothing happens.
    EXPECT_FALSE(PressStarts(middle, ink.top - static_cast<int>(size.y)));
}

TEST_F(TitleHitBoxTest, MuteMusicIsInsideTheWindowAndItsTopMutes)
{
    Vector center = mTitle->GetMutePos();
    fonttest::InkBox ink = InkAround(center);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GT(ink.top, 0) << "cut at the window's top edge";
    EXPECT_LT(ink.right, 1279);
    Vector size = mTitle->mMuteText.GetSize();
    EXPECT_GE(ink.top, center.y - size.y / 2);
    EXPECT_LE(ink.bottom, center.y + size.y / 2);

    SoundSystem* sound = Resources::I->mSoundSystem;
    int before = sound->GetMusicVolume();
    Pointer pointer;
    pointer.position =
        Vector(static_cast<float>((ink.left + ink.right) / 2), static_cast<float>(ink.top));
    pointer.isDown = true;
    mTitle->PointerDown(&pointer);
    pointer.isDown = false;
    int after = sound->GetMusicVolume();
    EXPECT_EQ(after, before == 0 ? 70 : 0);
    sound->SetMusicVolume(before);
}
} // namespace
