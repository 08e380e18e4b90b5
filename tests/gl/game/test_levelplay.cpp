// The level screen playing what the designed order does not: a picture of any file, or a
// shipped level picked from a list. Escape and a click after a win go back where play came
// from, a loss and a click play the same level again, and a win is marked in the progress.
#include <gtest/gtest.h>

#include "core/options.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "game/screens/levelfiles.h"
#include "levelstate.h"
#include "render/imageloader.h"

namespace
{
const std::vector<std::string> kRows = {"#######", "#0..X.#", "#######"};
} // namespace

class LevelPlayTest : public CurrentLevelTest
{
protected:
    void SetUp() override
    {
        CurrentLevelTest::SetUp();
        Options.Reset();
        mList = std::make_unique<TitleStandIn>(mSystem);
    }
    void TearDown() override
    {
        Options.Reset();
        CurrentLevelTest::TearDown();
    }
    // Plays the rows as a picture, as the Levels screen or "--level" would.
    void PlayRows(State* back, const std::string& key)
    {
        Load(kRows);
        mGame->PlayPicture("mine.png", imageloader_Copy(mGame->mImage), back, key);
    }
    void Click()
    {
        Pointer p;
        p.position = Vector(200, 200);
        mGame->PointerDown(&p);
        mGame->PointerUp(&p);
    }
    void Win()
    {
        mGame->mTimeLeft = 0.05f;
        mGame->Update(0.1f);
        ASSERT_EQ(mGame->mStatus, StatusWon);
    }
    std::unique_ptr<TitleStandIn> mList;
};

TEST_F(LevelPlayTest, AClickAfterAWinGoesBackWherePlayCameFrom)
{
    for (bool picture : {true, false})
        for (bool fromList : {true, false})
        {
            if (!picture && !fromList)
                continue; // the designed order, pinned by the game flow's own tests
            State* back = fromList ? static_cast<State*>(mList.get()) : nullptr;
            if (picture)
                PlayRows(back, "");
            else
            {
                Load(kRows);
                mGame->PlayShippedLevel(1, back);
            }
            Win();
            Click();
            State* expected = fromList ? static_cast<State*>(mList.get()) : mTitle.get();
            EXPECT_EQ(mSystem->mNextState, expected)
                << (picture ? "picture" : "shipped level") << (fromList ? " from the list" : "");
            EXPECT_EQ(mGame->mLevel, picture ? 0 : 1) << "no next level is loaded";
            mSystem->mNextState = nullptr;
        }
}

TEST_F(LevelPlayTest, AClickAfterALossPlaysThePictureAgain)
{
    PlayRows(mList.get(), "");
    mGame->Update(0.5f);
    mGame->EndGame();
    ASSERT_EQ(mGame->mStatus, StatusFailed);
    Click();
    EXPECT_EQ(mSystem->mNextState, nullptr);
    EXPECT_EQ(mGame->mStatus, StatusPlaying);
    EXPECT_TRUE(mGame->PlaysPicture());
    EXPECT_FLOAT_EQ(mGame->mTimeLeft, 180.0f);
    // Still going back to the list afterwards.
    mGame->KeyDown(0, Platform::KeyEscape);
    EXPECT_EQ(mSystem->mNextState, mList.get());
}

TEST_F(LevelPlayTest, EscapeGoesBackWherePlayCameFromAndTheTitleStartsTheDesignedLevel)
{
    struct Case
    {
        State* back;
        State* expected;
    };
    for (Case c : {Case{mList.get(), mList.get()}, Case{nullptr, mTitle.get()}})
    {
        PlayRows(c.back, "");
        mGame->KeyDown(0, Platform::KeyEscape);
        EXPECT_EQ(mSystem->mNextState, c.expected);
        mSystem->mNextState = nullptr;
        EXPECT_EQ(mGame->StartLevel(), 1) << "Start still plays the last designed level";
    }
}

TEST_F(LevelPlayTest, AWinMarksItsKeyInTheProgressOnce)
{
    struct Case
    {
        bool picture;
        const char* key;
        const char* saved;
    };
    for (Case c : {Case{true, "mine.png", "mine.png"}, Case{true, "", "mine.png"},
                   Case{false, "1", "mine.png,1"}})
    {
        if (c.picture)
            PlayRows(nullptr, c.key);
        else
        {
            Load(kRows);
            mGame->PlayShippedLevel(1, mList.get());
        }
        Win();
        mGame->Update(0.1f);
        EXPECT_EQ(Options.GetSection("Game")->GetString("LevelsWon", ""), c.saved) << c.key;
    }
}
