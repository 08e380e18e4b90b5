// The level's update cycle and flow: countdown, admission of spawned objects, removal with the
// swap rule, the end of a level, and the player's pointer and key commands.
#include <gtest/gtest.h>

#include "app/system.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "levelstate.h"

namespace
{
// An object that counts its ticks and can be flagged for removal from outside.
class Probe : public GameObject
{
public:
    Probe(Level* game, int* ticks) : GameObject(game, Vector(0, 0), Vector(4, 4)), mTicks(ticks) {}
    void Tick() override { (*mTicks)++; }
    int* mTicks;
};

} // namespace

class GameFlowTest : public CurrentLevelTest
{
protected:
    void Press(Pointer* p, Vector at)
    {
        p->position = at;
        p->isDown = true;
        mGame->PointerDown(p);
    }
    void Release(Pointer* p, Vector at)
    {
        p->position = at;
        p->isDown = false;
        mGame->PointerUp(p);
    }
};

TEST_F(GameFlowTest, OneUpdateTakesAtMostATenthOfASecondOffTheCountdown)
{
    Load({"...."});
    // A normal frame counts in full; a stall (a suspended process, a swapped-out machine)
    // arrives as one long step and counts as 0.1 s, as the world moves only one tick.
    struct Case
    {
        float step, counted;
    };
    for (Case c : {Case{0.016f, 0.016f}, Case{0.1f, 0.1f}, Case{0.25f, 0.1f}, Case{5.0f, 0.1f},
                   Case{179.0f, 0.1f}})
    {
        mGame->mTimeLeft = 100.0f;
        mGame->Update(c.step);
        EXPECT_FLOAT_EQ(mGame->mTimeLeft, 100.0f - c.counted) << "step " << c.step;
        EXPECT_EQ(mGame->mStatus, StatusPlaying);
    }
}

TEST_F(GameFlowTest, CountdownWinsAndStopsAtTheEnd)
{
    Load({"...."});
    mGame->mTimeLeft = 0.05f;
    mGame->Update(1.25f);
    EXPECT_EQ(mGame->mStatus, StatusWon);
    EXPECT_FLOAT_EQ(mGame->mTimeLeft, -0.05f) << "the last step is not cut to the time left";
    mGame->Update(5.0f);
    EXPECT_FLOAT_EQ(mGame->mTimeLeft, -0.05f) << "nothing runs after the end";
}

TEST_F(GameFlowTest, TheHudNeverShowsNegativeSeconds)
{
    Load({"...."});
    struct Case
    {
        float left;
        const char* hud;
    };
    for (Case c : {Case{179.99f, "Level: 1, Time Remaining: 2:59"},
                   Case{0.5f, "Level: 1, Time Remaining: 0:00"},
                   Case{-0.05f, "Level: 1, Time Remaining: 0:00"},
                   Case{-2.5f, "Level: 1, Time Remaining: 0:00"}})
    {
        mGame->mTimeLeft = c.left;
        mGame->Draw();
        EXPECT_EQ(mGame->mHudText.mText, c.hud) << c.left;
    }
    mGame->mStatus = StatusFailed;
    mGame->Draw();
    EXPECT_EQ(mGame->mMessageText.mText, "You Failed with 0:00 seconds left, try again!");
}

TEST_F(GameFlowTest, ASecretTouchedAsTimeRunsOutStillLoses)
{
    Load({"X..."});
    AddIntruder(0, 0);
    mGame->mTimeLeft = 0.01f;
    mGame->Update(0.016f);
    EXPECT_EQ(mGame->mStatus, StatusFailed);
}

TEST_F(GameFlowTest, SpawnedObjectsJoinAfterTheMovePhase)
{
    Load({"...."});
    int ticks = 0;
    Probe* probe = new Probe(World(), &ticks);
    mGame->SpawnNext(probe);
    EXPECT_TRUE(mGame->mObjects.empty());
    mGame->Update(0.016f);
    EXPECT_EQ(ticks, 0) << "not ticked in the update that admits it";
    ASSERT_EQ(mGame->mObjects.size(), 1u);
    mGame->Update(0.016f);
    EXPECT_EQ(ticks, 1);
}

TEST_F(GameFlowTest, RemovalSwapsTheLastObjectIn)
{
    Load({"...."});
    int ticks = 0;
    std::vector<Probe*> p;
    for (int i = 0; i < 5; i++)
    {
        p.push_back(new Probe(World(), &ticks));
        mGame->Spawn(p.back());
    }
    // Two flagged in a row, and the last one: all go in one pass.
    p[1]->mRemoved = p[2]->mRemoved = p[4]->mRemoved = true;
    mGame->Update(0.016f);
    ASSERT_EQ(mGame->mObjects.size(), 2u);
    EXPECT_EQ(mGame->mObjects[0], p[0]);
    EXPECT_EQ(mGame->mObjects[1], p[3]) << "the last live object took the first free slot";
    EXPECT_EQ(mGame->mDeadObjects.size(), 3u) << "parked, not destroyed";
}

TEST_F(GameFlowTest, ClickSendsSelectedUnitsAndDragSelectsStrictly)
{
    Load({"..........", ".0..1.....", ".........."});
    std::vector<Playable*> units = All<Playable>();
    ASSERT_EQ(units.size(), 2u);
    Pointer pointer;
    // Unit 0 at (32, 32), centre (43, 43) -> window (75, 107); a box up to its centre
    // exactly leaves it out.
    Press(&pointer, Vector(40, 70));
    Release(&pointer, Vector(75, 107));
    EXPECT_TRUE(mGame->mSelection.empty());
    Press(&pointer, Vector(40, 70));
    mGame->PointerMoved(&pointer);
    Release(&pointer, Vector(76, 108));
    ASSERT_EQ(mGame->mSelection.size(), 1u);
    EXPECT_EQ(mGame->mSelection[0], units[0]);
    EXPECT_TRUE(units[0]->IsSelected());

    // A click on the floor (2.99 pixels of wobble is still a click) gives a walking order.
    Press(&pointer, Vector(32 + 8 * 32 + 16, 64 + 48));
    Release(&pointer, Vector(32 + 8 * 32 + 16 + 2.99f, 64 + 48));
    EXPECT_EQ(units[0]->mActions.size(), 1u);
    EXPECT_EQ(units[0]->mActions.front()->mKind, ActionPathing);
    EXPECT_TRUE(units[1]->mActions.empty());
    EXPECT_EQ(mGame->mPressActive, 0);

    // A click on another unit stops the selected ones.
    Press(&pointer, Vector(32 + 4 * 32 + 10, 64 + 32 + 10));
    Release(&pointer, Vector(32 + 4 * 32 + 10, 64 + 32 + 10));
    EXPECT_TRUE(units[0]->mActions.empty());
}

TEST_F(GameFlowTest, AMoveOrderForSeveralUnitsSpreadsThemOnlyWithTheAssist)
{
    for (bool spread : {false, true})
    {
        SCOPED_TRACE(spread ? "assist on" : "assist off");
        Load({"..........", ".0..1.0...", ".........."});
        World()->mAssists.spreadOnMove = spread;
        mGame->SelectPlayables(Vector(0, 0), Vector(320, 96));
        ASSERT_EQ(mGame->mSelection.size(), 3u);
        Pointer pointer;
        Vector click(kMapLeft + 8 * 32 + 16, kMapTop + 48); // tile (8, 1)
        Press(&pointer, click);
        Release(&pointer, click);
        // The goal of each walk is the first tile of its path.
        std::vector<IVec> goals;
        for (Playable* unit : mGame->mSelection)
        {
            ASSERT_EQ(unit->mActions.size(), 1u);
            goals.push_back(static_cast<PathingAction*>(unit->mActions.front())->mPath.front());
        }
        if (!spread)
        {
            for (const IVec& goal : goals)
                EXPECT_EQ(goal, IVec(8, 1)) << "every unit walks to the clicked tile";
            continue;
        }
        EXPECT_EQ(goals, World()->FreeTilesAround(IVec(8, 1), 3));
        EXPECT_EQ(goals[0], IVec(8, 1));
        EXPECT_NE(goals[1], goals[2]);
    }
}

TEST_F(GameFlowTest, OnlyOnePressIsTracked)
{
    Load({"...."});
    Pointer first, second;
    Press(&first, Vector(100, 100));
    Press(&second, Vector(300, 300));
    EXPECT_EQ(mGame->mPressStart, Vector(100, 100));
    // The other pointer's release far away is a drag by another pointer: the press stays.
    Release(&second, Vector(300, 300));
    EXPECT_EQ(mGame->mPressActive, 1);
    // Close to the tracked start it counts as a click, whichever pointer it is.
    Release(&second, Vector(101, 101));
    EXPECT_EQ(mGame->mPressActive, 0);
    first.isDown = false;
}

TEST_F(GameFlowTest, SelectionBoxNeverReadsADeletedPointer)
{
    Load({"...."});
    Pointer* pointer = new Pointer();
    Press(pointer, Vector(100, 100));
    pointer->position = Vector(150, 120);
    mGame->PointerMoved(pointer);
    pointer->isDown = false;
    delete pointer; // the System deletes a pointer at its release
    mGame->Draw();  // the box is drawn from the copied position
    EXPECT_EQ(mGame->mPressPosition, Vector(150, 120));
}

TEST_F(GameFlowTest, KeysGoToTheOnlySelectedUnitAndEscapeLeaves)
{
    Load({".0.1."});
    std::vector<Playable*> units = All<Playable>();
    mGame->SelectPlayables(Vector(-100, -100), Vector(1000, 1000));
    ASSERT_EQ(mGame->mSelection.size(), 2u);
    mGame->KeyDown(0, Platform::KeyLeft);
    EXPECT_FALSE(units[0]->mMoveLeft) << "two selected: keys reach no unit";
    mGame->SelectPlayables(Vector(0, 0), Vector(60, 60));
    ASSERT_EQ(mGame->mSelection.size(), 1u);
    mGame->KeyDown(0, Platform::KeyLeft);
    EXPECT_TRUE(units[0]->mMoveLeft);
    mGame->KeyUp(0, Platform::KeyLeft);
    EXPECT_FALSE(units[0]->mMoveLeft);

    mGame->KeyDown(0, Platform::KeyEscape);
    EXPECT_EQ(mSystem->mNextState, mTitle.get());
    // A second Escape in the same frame does not request a second switch.
    mGame->KeyDown(0, Platform::KeyEscape);
    EXPECT_EQ(mSystem->mNextState, mTitle.get());
}

TEST_F(GameFlowTest, ReleaseAfterTheEndReloadsOrAdvances)
{
    ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("level2.png"), {"..0.."}));
    Load({"0...."});
    vktest::ConfigFolderScope scope(mDir.Path());
    Pointer pointer;
    mGame->mStatus = StatusFailed;
    Release(&pointer, Vector(10, 10));
    EXPECT_EQ(mGame->mLevel, 1);
    EXPECT_EQ(mGame->mStatus, StatusPlaying);

    mGame->mStatus = StatusWon;
    Release(&pointer, Vector(10, 10));
    EXPECT_EQ(mGame->mLevel, 2);
    ASSERT_EQ(All<Playable>().size(), 1u);
    EXPECT_EQ(All<Playable>()[0]->mPosition, Vector(64, 0));

    mGame->mStatus = StatusWon;
    Release(&pointer, Vector(10, 10));
    EXPECT_EQ(mGame->mLevel, 2) << "after the last level the title returns";
    EXPECT_EQ(mSystem->mNextState, mTitle.get());
}

TEST_F(GameFlowTest, LoadingALevelForgetsTheSelectionThePressAndThePause)
{
    Load({"0...."});
    mGame->SelectPlayables(Vector(0, 0), Vector(32, 32));
    ASSERT_EQ(mGame->mSelection.size(), 1u);
    Pointer pointer;
    Press(&pointer, Vector(100, 100));
    mGame->mPaused = true;
    vktest::ConfigFolderScope scope(mDir.Path());
    mGame->LoadLevel(1);
    EXPECT_TRUE(mGame->mSelection.empty());
    EXPECT_EQ(mGame->mPressActive, 0);
    EXPECT_EQ(mGame->mPressPointer, nullptr);
    EXPECT_FALSE(mGame->mPaused);
    pointer.isDown = false;
}

TEST_F(GameFlowTest, PickObjectIsStrictAndInListOrder)
{
    Load({"+L#"});
    EXPECT_EQ(mGame->PickObject(Vector(16, 16)), mGame->mObjects[0]);
    EXPECT_EQ(mGame->PickObject(Vector(32, 16)), nullptr) << "on the shared edge";
    EXPECT_EQ(mGame->PickObject(Vector(40, 16)), mGame->mObjects[1]);
    EXPECT_EQ(mGame->PickObject(Vector(80, 16)), nullptr);
}
