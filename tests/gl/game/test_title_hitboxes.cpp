// The title screen's controls with the shipped font: each hit box covers the word as drawn (a
// press on the top of "Start" starts, one on the top of "Mute Music" mutes), "Mute Music"
// lies wholly inside the window, and it is drawn grey while the music is muted, white or red
// under the pointer as designed otherwise.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

TEST_F(TitleHitBoxTest, MuteMusicIsGreyWhileTheMusicIsMutedAndTheHoverColourStays)
{
    SoundSystem* sound = Resources::I->mSoundSystem;
    int saved = sound->GetMusicVolume();
    sound->SetMusicVolume(70);
    Vector center = mTitle->GetMutePos(), size = mTitle->mMuteText.GetSize();
    const int x0 = static_cast<int>(center.x - size.x / 2) - 4,
              y0 = std::max(0, static_cast<int>(center.y - size.y / 2) - 4);
    const int w = std::min(1280 - x0, static_cast<int>(size.x) + 8),
              h = static_cast<int>(size.y) + 8;
    auto label = [&]()
    {
        vktest::ClearWindow();
        mTitle->Draw();
        return vktest::ReadRegion(x0, y0, w, h);
    };
    // The label as designed: the text alone in a plain colour, where the screen draws it.
    auto designed = [&](float r, float g, float b)
    {
        Color kept = mTitle->mMuteText.mColor;
        mTitle->mMuteText.SetColor(r, g, b, 1);
        vktest::ClearWindow();
        mTitle->mMuteText.DrawCentered(center);
        mTitle->mMuteText.mColor = kept;
        return vktest::ReadRegion(x0, y0, w, h);
    };
    const std::vector<vktest::Pixel> white = designed(1, 1, 1), red = designed(1, 0, 0);
    auto same = [](const std::vector<vktest::Pixel>& a, const std::vector<vktest::Pixel>& b)
    { return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0; };
    // Grey: ink only where the white label has it, and wherever that is solid; every channel
    // equal and well below white.
    auto grey = [&](const std::vector<vktest::Pixel>& drawn)
    {
        int brightest = 0;
        for (size_t i = 0; i < drawn.size(); i++)
        {
            const vktest::Pixel &p = drawn[i], &o = white[i];
            if ((p.r > 0 && o.r == 0) || (o.r > 200 && p.r == 0) || p.r != p.g || p.g != p.b ||
                p.r > o.r)
                return false;
            brightest = std::max<int>(brightest, p.r);
        }
        return brightest >= 80 && brightest <= 160;
    };

    enum Look
    {
        White,
        Red,
        Grey
    };
    enum Step
    {
        Nothing,
        PointerOver,
        PointerAway,
        Press,
        VolumeZero, // as the options screen may set it
        VolumeSeventy
    };
    struct Case
    {
        Step step;
        int volume; // after the step
        Look look;
    };
    const Vector over = center, away(640, 700);
    const Case cases[] = {
        {Nothing, 70, White},       {VolumeZero, 0, Grey},  {PointerOver, 0, Red},
        {Press, 70, Red},           {Press, 0, Red},        {PointerAway, 0, Grey},
        {VolumeSeventy, 70, White}, {PointerOver, 70, Red}, {Press, 0, Red},
        {PointerAway, 0, Grey},     {PointerOver, 0, Red},  {Press, 70, Red},
        {PointerAway, 70, White}};
    int index = 0;
    for (Case c : cases)
    {
        Pointer pointer;
        pointer.position = c.step == PointerAway ? away : over;
        if (c.step == PointerOver || c.step == PointerAway)
            mTitle->PointerMoved(&pointer);
        if (c.step == Press)
        {
            pointer.isDown = true;
            mTitle->PointerDown(&pointer);
            pointer.isDown = false;
        }
        if (c.step == VolumeZero || c.step == VolumeSeventy)
            sound->SetMusicVolume(c.step == VolumeZero ? 0 : 70);
        SCOPED_TRACE("case " + std::to_string(index++));
        ASSERT_EQ(sound->GetMusicVolume(), c.volume);
        std::vector<vktest::Pixel> drawn = label();
        EXPECT_EQ(same(drawn, white), c.look == White);
        EXPECT_EQ(same(drawn, red), c.look == Red);
        EXPECT_EQ(grey(drawn), c.look == Grey);
        // The label keeps its text and place.
        EXPECT_EQ(mTitle->mMuteText.mText, "Mute Music");
        EXPECT_EQ(mTitle->GetMutePos(), center);
    }
    sound->SetMusicVolume(saved);
}
} // namespace
