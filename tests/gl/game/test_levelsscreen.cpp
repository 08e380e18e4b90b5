// The title's "Levels" item and the Levels screen's list: where the item sits and that it opens
// the screen, and the rows built from the shipped levels, the progress and the custom folder,
// with the keyboard moving over them.
#include <gtest/gtest.h>

#include <memory>

#include "app/system.h"
#include "core/options.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "game/screens/introstate.h"
#include "game/screens/levelfiles.h"
#include "game/screens/levelsstate.h"
#include "game/tools/levelverdict.h"
#include "levelfixture.h"
#include "levelstate.h"
#include "tempdir.h"

// Drives the title and the Levels screen directly, without a running game loop: a test builds the
// screen on its stack, feeds it pointer or key calls and reads mSystem->mNextState to see which
// state was asked for. SetUp points the configuration at a temporary folder, resets the options
// and installs the level judge, so progress and custom levels are just what the test writes.
// LevelsState takes them in when EnterState builds its rows, so that call has to follow the
// writes.
class LevelsScreenTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_NE(mSystem, nullptr);
        mFolder.reset(new vktest::ConfigFolderScope(mDir.Path()));
        Options.Reset();
        levelfiles_SetJudge(levelverdict_Judge);
        mTitle = std::make_unique<TitleStandIn>(mSystem);
        mSystem->mCurrentState = mTitle.get();
    }
    void TearDown() override
    {
        // The judge and the system's state pointers are set outside the fixture's own members, so
        // they are cleared here, before mTitle is destroyed with the fixture.
        levelfiles_SetJudge(nullptr);
        mSystem->mCurrentState = nullptr;
        mSystem->mNextState = nullptr;
        Options.Reset();
        mFolder.reset();
    }
    // Declared first and so destroyed last, after the folder scope that was given its path.
    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mFolder;
    std::unique_ptr<TitleStandIn> mTitle;
};

TEST_F(LevelsScreenTest, TitleLevelsSitsBelowOptionsAndOpensOnAPress)
{
    IntroState title(mSystem);
    mSystem->mCurrentState = &title;
    Vector options = title.GetOptionsPos(), levels = title.GetLevelsPos();
    // Centred below "Options", in the same font and size, above the line of controls.
    EXPECT_EQ(levels.x, options.x);
    // Positions are centres and y grows downward, so half a text height is taken off or added to
    // compare facing edges.
    EXPECT_GT(levels.y - title.mLevelsText.GetSize().y / 2,
              options.y + title.mOptionsText.GetSize().y / 2);
    EXPECT_LT(levels.y + title.mLevelsText.GetSize().y / 2,
              Platform::GetSize().y - title.mControlsText.GetSize().y * 2);
    EXPECT_EQ(title.mLevelsText.mScale, title.mOptionsText.mScale);

    Pointer p;
    p.position = levels;
    title.PointerMoved(&p);
    EXPECT_EQ(title.mLevelsText.mColor.g, 0.0f) << "red under the pointer";
    EXPECT_EQ(title.mOptionsText.mColor.g, 1.0f);
    // A full text width from the centre is half a width past the edge: a text 100 wide centred at
    // 400 ends at 450, and the press lands at 500.
    p.position = levels + Vector(title.mLevelsText.GetSize().x, 0);
    p.isDown = true;
    title.PointerDown(&p);
    EXPECT_EQ(mSystem->mNextState, nullptr) << "a press beside it";
    p.position = levels;
    title.PointerDown(&p);
    EXPECT_EQ(mSystem->mNextState, title.mLevels);
    p.isDown = false;
    // Both pointers must let go of the local title before it goes out of scope.
    mSystem->mNextState = nullptr;
    mSystem->mCurrentState = mTitle.get();
}

TEST_F(LevelsScreenTest, RowsShowTheProgressTheUnlockStateAndTheCheckersVerdict)
{
    // The pictures below are written into this folder, so it must exist first.
    ASSERT_TRUE(levelfiles_MakeFolder());
    ASSERT_TRUE(
        vktest::WriteLevelPng(mDir.File("levels/good.png"), {"#######", "#0..X.#", "#######"}));
    ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("levels/empty.png"), {"#####", "#...#", "#####"}));
    mDir.Write("levels/junk.png", "no picture");
    struct Case
    {
        const char* won; // Game_LevelsWon
        // Per row: name, won, locked, greyed by an error, editable.
        std::vector<std::tuple<std::string, bool, bool, bool, bool>> rows;
    };
    // A won "1" unlocks Level 2 without marking it won. A picture that loads but breaks the level
    // rules stays editable, while an unreadable one does not.
    const std::vector<Case> cases = {
        {"",
         {{"Level 1", false, false, false, false},
          {"Level 2", false, true, false, false},
          {"empty.png", false, false, true, true},
          {"good.png", false, false, false, true},
          {"junk.png", false, false, true, false}}},
        {"1,good.png",
         {{"Level 1", true, false, false, false},
          {"Level 2", false, false, false, false},
          {"empty.png", false, false, true, true},
          {"good.png", true, false, false, true},
          {"junk.png", false, false, true, false}}},
    };
    LevelsState screen(mSystem, mTitle.get());
    for (const Case& c : cases)
    {
        Options.GetSection("Game")->Set("LevelsWon", c.won);
        // Entering again rebuilds the rows from the changed progress; the size check shows that
        // they replace the old ones.
        screen.EnterState();
        ASSERT_EQ(screen.mRows.size(), c.rows.size()) << c.won;
        for (size_t i = 0; i < c.rows.size(); i++)
        {
            const LevelsState::Row& row = screen.mRows[i];
            auto [name, won, locked, broken, editable] = c.rows[i];
            EXPECT_EQ(row.name, name);
            EXPECT_EQ(row.won, won) << name << " with " << c.won;
            EXPECT_EQ(row.locked, locked) << name << " with " << c.won;
            EXPECT_EQ(!row.error.empty(), broken) << name << ": " << row.error;
            EXPECT_EQ(row.editable, editable) << name;
        }
    }
    // rfind with position 0 matches only at the start, so the rest of the message is free to
    // change.
    EXPECT_EQ(screen.mRows[2].error.rfind("error: the level has no unit", 0), 0u)
        << screen.mRows[2].error;
    EXPECT_EQ(screen.mRows[4].error.rfind("error: junk.png is not a PNG file", 0), 0u)
        << "named by its file name, not its path: " << screen.mRows[4].error;
}

TEST_F(LevelsScreenTest, UpAndDownMoveOverTheRowsAndTheTwoItemsAndEscapeGoesBack)
{
    LevelsState screen(mSystem, mTitle.get());
    screen.EnterState();
    ASSERT_EQ(screen.mRows.size(), 2u) << "no custom folder";
    // Level 1, Level 2, "New level", "Back", around again.
    struct Case
    {
        int key;
        int selected;
    };
    // The selection starts at 0 and wraps both ways: 3 goes down to 0, and 0 goes up to 3.
    for (Case c :
         {Case{Platform::KeyDown, 1}, Case{Platform::KeyDown, 2}, Case{Platform::KeyDown, 3},
          Case{Platform::KeyDown, 0}, Case{Platform::KeyUp, 3}, Case{Platform::KeyUp, 2}})
    {
        screen.KeyDown(0, c.key);
        EXPECT_EQ(screen.mSelected, c.selected);
    }
    // Shows that moving alone requests no state, so the request checked next comes from Escape,
    // pressed while "New level" is selected.
    EXPECT_EQ(mSystem->mNextState, nullptr);
    screen.KeyDown(0, Platform::KeyEscape);
    EXPECT_EQ(mSystem->mNextState, mTitle.get());
}
