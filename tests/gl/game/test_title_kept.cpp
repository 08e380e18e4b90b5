// The title screen keeps its picture: frames drawn by the loop show the kept picture, which is
// drawn again exactly when the hover, the mute state or the window's content under it changes,
// and every frame is the picture the title draws from scratch.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/system.h"
#include "audio/sound.h"
#include "core/pointer.h"
#include "game/screens/gamestate.h"
#include "game/screens/introstate.h"
#include "glfixture.h"
#include "render/drawing.h"
#include "render/layercache.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
const int kWidth = 1280, kHeight = 768;

class TitleKeptTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_NE(mSystem, nullptr);
        mFolder.reset(new vktest::ConfigFolderScope(mDir.Path()));
        mTitle.reset(new IntroState(mSystem));
        mSavedCurrent = mSystem->mCurrentState;
        mSystem->mCurrentState = mTitle.get();
        mSound = Resources::I->mSoundSystem;
        mVolume = mSound->GetMusicVolume();
        mSound->SetMusicVolume(70);
        layercache_SetBackBufferKept(true);
    }
    void TearDown() override
    {
        mSound->SetMusicVolume(mVolume);
        mSystem->mCurrentState = mSavedCurrent;
        mTitle.reset();
        mFolder.reset();
    }

    // The title drawn from scratch, without the cache, over a cleared window.
    std::vector<vktest::Pixel> FromScratch()
    {
        layercache_SetEnabled(false);
        vktest::ClearWindow();
        mTitle->Draw();
        layercache_SetEnabled(true);
        return vktest::ReadRegion(0, 0, kWidth, kHeight);
    }

    void MovePointer(Vector at)
    {
        Pointer pointer;
        pointer.position = at;
        mTitle->PointerMoved(&pointer);
    }

    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mFolder;
    std::unique_ptr<IntroState> mTitle;
    State* mSavedCurrent = nullptr;
    SoundSystem* mSound = nullptr;
    int mVolume = 0;
};

TEST_F(TitleKeptTest, FramesShowTheKeptPictureUntilSomethingOnItChanges)
{
    enum Step
    {
        Nothing,
        HoverStart,
        HoverMute,
        PointerAway,
        MuteMusic,
        UnmuteMusic,
        OtherPicture, // another screen drew into the window in between
    };
    struct Case
    {
        const char* what;
        Step step;
        bool redrawn; // the picture is drawn and kept anew
    };
    const Case cases[] = {
        {"first", Nothing, true},          {"unchanged", Nothing, false},
        {"hover start", HoverStart, true}, {"still on start", HoverStart, false},
        {"hover mute", HoverMute, true},   {"away", PointerAway, true},
        {"mute", MuteMusic, true},         {"muted", Nothing, false},
        {"unmute", UnmuteMusic, true},     {"other picture", OtherPicture, false},
        {"after it", Nothing, false},
    };
    const Vector away(5, 400);
    auto apply = [&](Step step)
    {
        if (step == HoverStart)
            MovePointer(mTitle->GetStartPos());
        else if (step == HoverMute)
            MovePointer(mTitle->GetMutePos());
        else if (step == PointerAway)
            MovePointer(away);
        else if (step == MuteMusic || step == UnmuteMusic)
            mSound->SetMusicVolume(step == MuteMusic ? 0 : 70);
    };
    // First the title drawn from scratch after each step; then the same steps on a new title
    // screen, each frame drawn by the loop over what the last one left.
    std::vector<std::vector<vktest::Pixel>> expected;
    for (const Case& c : cases)
    {
        apply(c.step);
        expected.push_back(FromScratch());
    }
    mSystem->mCurrentState = nullptr;
    mTitle.reset(new IntroState(mSystem));
    mSystem->mCurrentState = mTitle.get();
    mSound->SetMusicVolume(70);
    const Color green(0.2f, 0.9f, 0.4f, 1);
    DrawFilledRect(Vector(0, 0), Vector(kWidth, kHeight), green);
    for (size_t i = 0; i < std::size(cases); i++)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        apply(c.step);
        if (c.step == OtherPicture)
        {
            // A frame of a screen that paints the whole window and shows no kept picture.
            layercache_FrameStart(false);
            DrawFilledRect(Vector(0, 0), Vector(kWidth, kHeight), green);
        }
        for (int frame = 0; frame < 3; frame++)
        {
            long captures = layercache_Captures();
            mSystem->DrawFrame();
            std::vector<vktest::Pixel> drawn = vktest::ReadRegion(0, 0, kWidth, kHeight);
            // A changed picture is drawn on its first frame and kept on its second.
            EXPECT_EQ(layercache_Captures() - captures, frame == 1 && c.redrawn ? 1 : 0) << frame;
            EXPECT_EQ(0, std::memcmp(drawn.data(), expected[i].data(),
                                     drawn.size() * sizeof(vktest::Pixel)))
                << "frame " << frame << " is not the title drawn from scratch";
        }
    }
}
} // namespace
