// Units acting on objects: the orders a click on a door, an intruder or a medkit gives, door
// work counted in ticks, shooting and healing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "levelworld.h"

namespace
{
// A top room with units of type 0 and 1 and a medkit; a locked door leads to a bottom room
// with a second medkit and a door in its outer wall.
const std::vector<std::string> kRooms = {
    "#########", "#......+#", "#.0..1..#", "#.......#",
    "####L####", "#.......#", "#...+...#", "##L######",
};

// Gives each case a fresh pair of rooms with the objects already looked up. Cases about what a
// click orders call InteractWith and inspect the queue; cases about the work itself use Order to
// skip the walk, then tick the unit directly so that every tick can be counted.
class InteractionTest : public LevelWorldTest
{
protected:
    void SetUp() override
    {
        LevelWorldTest::SetUp();
        Load(kRooms);
        mUnit = At<Playable>(2, 2);
        mEngineer = At<Playable>(5, 2);
        mDoor = At<Door>(4, 4);
        mFarDoor = At<Door>(2, 7);
        mMedkit = At<Medkit>(7, 1);
        mFarMedkit = At<Medkit>(4, 6);
        // A fatal failure here keeps the test body from running, so the cases use these pointers
        // without checking them again.
        ASSERT_TRUE(mUnit && mEngineer && mDoor && mFarDoor && mMedkit && mFarMedkit);
        ASSERT_EQ(mEngineer->mType, 1);
    }

    // Returns null when the index is past the end of the queue or the action there is of another
    // kind. The kind has to be checked before the static_cast, which checks nothing itself.
    static InteractAction* Interaction(Playable* unit, size_t index)
    {
        if (unit->mActions.size() <= index || unit->mActions[index]->mKind != ActionInteract)
            return nullptr;
        return static_cast<InteractAction*>(unit->mActions[index]);
    }

    // Runs level updates until the unit's walk has ended; false if it takes too long.
    bool WalkThere(Playable* unit)
    {
        // An empty queue also counts as arrival, so callers check what is at the front afterwards.
        // The limit of 600 updates turns a stuck walk into a failure instead of an endless loop.
        for (int i = 0; i < 600; i++)
        {
            if (unit->mActions.empty() || unit->mActions.front()->mKind != ActionPathing)
                return true;
            Run(1);
        }
        return false;
    }

    // Puts a single interaction at the front of the unit's queue.
    InteractAction* Order(Playable* unit, GameObject* target, int code)
    {
        // Clearing first drops any walk, so the work starts on the next tick from wherever the
        // unit stands. Working on an object does not depend on being near it, which is why units
        // here can act on a door from their starting tiles.
        unit->ClearActions();
        InteractAction* order = new InteractAction(target, code);
        unit->mActions.push_back(order);
        return order;
    }

    // Captures what the unit's call logs.
    template <class F> static std::string Logged(F call)
    {
        testing::internal::CaptureStdout();
        call();
        // Pushes text still held in the stdio buffer into the capture before it is read.
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    Playable* mUnit = nullptr;
    Playable* mEngineer = nullptr;
    Door* mDoor = nullptr;
    Door* mFarDoor = nullptr;
    Medkit* mMedkit = nullptr;
    Medkit* mFarMedkit = nullptr;
};

TEST(InteractAction, DurationsFollowTheCode)
{
    // Unlocking and locking, breaking, and repairing have their own durations; the rest, including
    // the bare codes 0 and 7, get 100.
    const int durations[][2] = {{InteractUnlock, 30},
                                {InteractLock, 30},
                                {InteractBreak, 360},
                                {InteractFix, 480},
                                {InteractAttack, 100},
                                {InteractHeal, 100},
                                {0, 100},
                                {7, 100}};
    for (const auto& d : durations)
    {
        InteractAction order(nullptr, d[0]);
        EXPECT_EQ(order.mDuration, d[1]) << "code " << d[0];
        EXPECT_EQ(order.mKind, ActionInteract);
        EXPECT_EQ(order.mInteraction, d[0]);
        EXPECT_EQ(order.mProgress, 0);
        EXPECT_EQ(order.mTimer, 0.0f);
    }
    // The path keeps the order it is given. Index 0 is the destination tile, as the approach to an
    // intruder shows further down.
    PathingAction walk({IVec(3, 4), IVec(2, 4)});
    EXPECT_EQ(walk.mKind, ActionPathing);
    EXPECT_EQ(walk.mDuration, 100);
    ASSERT_EQ(walk.mPath.size(), 2u);
    EXPECT_EQ(walk.mPath[0], IVec(3, 4));
}

// Work ends on tick duration + 2: progress equals the duration of 30 on tick 30, passes it on tick
// 31, and the door changes on tick 32. The same rule gives 362 ticks for breaking and 482 for
// repairing.
TEST_F(InteractionTest, UnlockingTakesThirtyTwoTicksOfWork)
{
    mUnit->InteractWith(mDoor);
    ASSERT_EQ(mUnit->mActions.size(), 2u);
    EXPECT_EQ(mUnit->mActions[0]->mKind, ActionPathing);
    InteractAction* order = Interaction(mUnit, 1);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->mInteraction, InteractUnlock);
    EXPECT_EQ(order->mTarget, mDoor);
    EXPECT_EQ(order->mDuration, 30);

    ASSERT_TRUE(WalkThere(mUnit));
    ASSERT_EQ(mUnit->mActions.front(), order);
    // The walk ends in front of the door, within a tile of its aim point.
    EXPECT_LT((mUnit->GetCenter() - mDoor->GetCenter()).GetLength(), 32 + 1.5f);
    // Progress is 1 after the first update, so the update that ended the walk did no work on the
    // door.
    for (int tick = 1; tick <= 31; tick++)
    {
        Run(1);
        ASSERT_TRUE(mDoor->IsLocked()) << "tick " << tick;
        ASSERT_EQ(mUnit->mActions.size(), 1u);
        EXPECT_EQ(order->mProgress, tick);
        if (tick == 30)
        {
            EXPECT_EQ(order->mProgress, order->mDuration); // the progress bar is full here
        }
    }
    Run(1);
    EXPECT_FALSE(mDoor->IsLocked());
    EXPECT_TRUE(mUnit->mActions.empty());
}

TEST_F(InteractionTest, AnUnlockedDoorGetsALockOrder)
{
    mDoor->TryUnlock();
    mUnit->InteractWith(mDoor);
    InteractAction* order = Interaction(mUnit, 1);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->mInteraction, InteractLock);
    // Replaces the walk and lock order from the click, so the count below starts at the first tick
    // of work.
    Order(mUnit, mDoor, InteractLock);
    for (int tick = 1; tick <= 31; tick++)
        mUnit->Tick();
    EXPECT_FALSE(mDoor->IsLocked());
    mUnit->Tick();
    EXPECT_TRUE(mDoor->IsLocked());
    EXPECT_TRUE(mUnit->mActions.empty());
}

TEST_F(InteractionTest, OnlyTypeOneFixesABrokenDoor)
{
    mDoor->Break();
    // Gives the unit an order to lose: comparing the pointer afterwards shows that the refused
    // click neither cleared nor replaced it.
    mUnit->MoveTo(Vector(200, 50));
    ASSERT_EQ(mUnit->mActions.size(), 1u);
    Action* before = mUnit->mActions.front();
    mUnit->InteractWith(mDoor);
    ASSERT_EQ(mUnit->mActions.size(), 1u); // does nothing, not even walk there
    EXPECT_EQ(mUnit->mActions.front(), before);

    mEngineer->InteractWith(mDoor);
    ASSERT_EQ(mEngineer->mActions.size(), 2u);
    EXPECT_EQ(mEngineer->mActions[0]->mKind, ActionPathing);
    InteractAction* fix = Interaction(mEngineer, 1);
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->mInteraction, InteractFix);
    EXPECT_EQ(fix->mDuration, 480);

    Order(mEngineer, mDoor, InteractFix);
    // 481 ticks are one short of the 480 + 2 that the repair needs.
    for (int tick = 1; tick <= 481; tick++)
        mEngineer->Tick();
    EXPECT_TRUE(mDoor->IsBroken());
    mEngineer->Tick();
    EXPECT_FALSE(mDoor->IsBroken());
    EXPECT_TRUE(mEngineer->mActions.empty());
}

TEST_F(InteractionTest, BreakingTakesThreeHundredSixtyTwoTicks)
{
    Order(mUnit, mDoor, InteractBreak);
    for (int tick = 1; tick <= 361; tick++)
        mUnit->Tick();
    EXPECT_FALSE(mDoor->IsBroken());
    mUnit->Tick();
    EXPECT_TRUE(mDoor->IsBroken());
    EXPECT_TRUE(mUnit->mActions.empty());
}

struct WantedStateCase
{
    int code;
    bool locked;
    bool broken;
};

// Each order asks for what the door already is, such as unlocking an unlocked one. A single tick
// must drop it and leave both flags alone, where real work would take at least 32 ticks.
TEST_F(InteractionTest, WorkOnADoorAlreadyInTheWantedStateEndsAtOnce)
{
    const WantedStateCase cases[] = {{InteractUnlock, false, false},
                                     {InteractLock, true, false},
                                     {InteractBreak, true, true},
                                     {InteractFix, true, false}};
    for (const WantedStateCase& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Written straight to the fields, so each case starts from its exact state whatever the
        // previous one left.
        mDoor->mLocked = c.locked;
        mDoor->mBroken = c.broken;
        Order(mUnit, mDoor, c.code);
        mUnit->Tick();
        EXPECT_TRUE(mUnit->mActions.empty());
        EXPECT_EQ(mDoor->IsLocked(), c.locked);
        EXPECT_EQ(mDoor->IsBroken(), c.broken);
    }
}

TEST_F(InteractionTest, TheSecondOfTwoUnlockersStopsWhenTheFirstIsDone)
{
    // The first unit gets a lead of five ticks. It finishes on its 32nd tick, when the second has
    // done only 26; the second ticks later in the same pass, finds the door unlocked and drops its
    // order.
    InteractAction* first = Order(mUnit, mDoor, InteractUnlock);
    for (int i = 0; i < 5; i++)
        mUnit->Tick();
    Order(mEngineer, mDoor, InteractUnlock);
    while (!mUnit->mActions.empty())
    {
        // Stops the loop if the order runs on past its normal end. The pointer is read only while
        // the first unit's queue still holds the order.
        ASSERT_LT(first->mProgress, 40);
        mUnit->Tick();
        mEngineer->Tick();
    }
    EXPECT_FALSE(mDoor->IsLocked());
    // The other order ended on its next tick, without locking the door again.
    EXPECT_TRUE(mEngineer->mActions.empty());
    EXPECT_FALSE(mDoor->IsLocked());
}

// Both targets lie beyond the locked door. Without a path the click queues nothing and logs
// nothing, unlike an attack, which is queued even when the approach fails.
TEST_F(InteractionTest, UnreachableDoorsAndMedkitsGiveNoOrder)
{
    for (GameObject* target :
         {static_cast<GameObject*>(mFarDoor), static_cast<GameObject*>(mFarMedkit)})
    {
        std::string out = Logged([&] { mUnit->InteractWith(target); });
        EXPECT_TRUE(mUnit->mActions.empty());
        EXPECT_EQ(out, "");
    }
}

TEST_F(InteractionTest, OtherObjectsGiveNoOrder)
{
    mUnit->MoveTo(Vector(200, 50));
    Action* before = mUnit->mActions.front();
    Camera camera(World(), Vector(64, 0), 4);
    for (GameObject* target :
         {static_cast<GameObject*>(mEngineer), static_cast<GameObject*>(&camera)})
    {
        mUnit->InteractWith(target);
        ASSERT_EQ(mUnit->mActions.size(), 1u);
        EXPECT_EQ(mUnit->mActions.front(), before);
    }
}

// From 40, sixty ticks bring the health to 100 with the order still queued; the 61st tick finds
// nothing left to heal and removes it.
TEST_F(InteractionTest, HealingAddsOnePointPerTickUpToAHundred)
{
    mUnit->InteractWith(mMedkit);
    ASSERT_EQ(mUnit->mActions.size(), 2u);
    InteractAction* heal = Interaction(mUnit, 1);
    ASSERT_NE(heal, nullptr);
    EXPECT_EQ(heal->mInteraction, InteractHeal);

    mUnit->mHealth = 40;
    Order(mUnit, mMedkit, InteractHeal);
    for (int tick = 1; tick <= 60; tick++)
    {
        mUnit->Tick();
        ASSERT_EQ(mUnit->mHealth, 40 + tick);
        ASSERT_EQ(mUnit->mActions.size(), 1u);
    }
    mUnit->Tick();
    EXPECT_EQ(mUnit->mHealth, 100);
    EXPECT_TRUE(mUnit->mActions.empty());

    // At full health the order ends at once; the medkit is never used up.
    Order(mUnit, mMedkit, InteractHeal);
    mUnit->Tick();
    EXPECT_TRUE(mUnit->mActions.empty());
    EXPECT_EQ(All<Medkit>().size(), 2u);
}

// The first shot comes after 20 ticks of aiming and the next ones 12 ticks apart, so a fourth
// would fall on tick 56, after the loop ends.
TEST_F(InteractionTest, AttackFiresOnTicksTwentyThirtyTwoAndFortyFour)
{
    Intruder* intruder = AddIntruder(6, 3);
    Vector toward = (intruder->GetCenter() - mUnit->GetCenter()).GetNormalized();
    Order(mUnit, intruder, InteractAttack);
    std::vector<int> shots;
    for (int tick = 1; tick <= 50; tick++)
    {
        // Only the unit is ticked, so nothing empties the spawn queue and any growth is a shot
        // fired on this very tick.
        size_t before = mGame->mSpawnQueue.size();
        mUnit->Tick();
        if (mGame->mSpawnQueue.size() == before)
            continue;
        ASSERT_EQ(mGame->mSpawnQueue.size(), before + 1);
        shots.push_back(tick);
        Bullet* bullet = dynamic_cast<Bullet*>(mGame->mSpawnQueue.back());
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->mSide, 2);
        EXPECT_NEAR(bullet->mDirection.x, toward.x, 1e-5);
        EXPECT_NEAR(bullet->mDirection.y, toward.y, 1e-5);
        // Bullets start 20 units from the shooter's centre, along the line to the target's centre.
        Vector muzzle = mUnit->GetCenter() + toward * 20;
        EXPECT_NEAR(bullet->mPosition.x, muzzle.x, 1e-4);
        EXPECT_NEAR(bullet->mPosition.y, muzzle.y, 1e-4);
    }
    EXPECT_EQ(shots, (std::vector<int>{20, 32, 44}));
    EXPECT_EQ(mUnit->mActions.size(), 1u); // no time limit
}

TEST_F(InteractionTest, IntrudersFireSideOneBullets)
{
    Intruder* intruder = AddIntruder(6, 3);
    Order(intruder, mUnit, InteractAttack);
    for (int tick = 1; tick <= 20; tick++)
        intruder->Playable::Tick();
    // The qualified call runs the base class's Tick and bypasses any override, so the intruder
    // only carries out the order given here. Twenty ticks are just enough for its first shot.
    ASSERT_EQ(mGame->mSpawnQueue.size(), 1u);
    Bullet* bullet = dynamic_cast<Bullet*>(mGame->mSpawnQueue.back());
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->mSide, 1);
}

TEST_F(InteractionTest, AttackEndsWhenTheTargetIsHiddenOrDead)
{
    Intruder* hidden = AddIntruder(4, 5); // behind the locked door: door tiles block sight
    Order(mUnit, hidden, InteractAttack);
    mUnit->Tick();
    EXPECT_TRUE(mUnit->mActions.empty());

    Intruder* seen = AddIntruder(6, 3);
    Order(mUnit, seen, InteractAttack);
    // Five ticks fall short of the first shot on tick 20, so the spawn queue must still be empty
    // once the target is dead.
    for (int i = 0; i < 5; i++)
        mUnit->Tick();
    ASSERT_EQ(mUnit->mActions.size(), 1u);
    seen->Damage(100);
    mUnit->Tick();
    EXPECT_TRUE(mUnit->mActions.empty());
    EXPECT_TRUE(mGame->mSpawnQueue.empty());
}

TEST_F(InteractionTest, ClickOnAnIntruderWalksCloserAndAttacks)
{
    Intruder* intruder = AddIntruder(7, 3);
    std::string out = Logged([&] { mUnit->InteractWith(intruder); });
    EXPECT_EQ(out, "Attack intruder\n");
    ASSERT_EQ(mUnit->mActions.size(), 2u);
    ASSERT_EQ(mUnit->mActions[0]->mKind, ActionPathing);
    // The approach point lies |d| - 10 from the top-left corner toward the target.
    Vector d = intruder->GetCenter() - mUnit->GetCenter();
    // The distance is measured between centres but laid off from the corner, and the cast cuts it
    // to whole units: a distance of 163.2 gives an offset of 153. The walk's destination is the
    // tile holding that point.
    Vector point =
        mUnit->mPosition + d.GetNormalized() * static_cast<float>(int(d.GetLength() - 10));
    PathingAction* walk = static_cast<PathingAction*>(mUnit->mActions[0]);
    EXPECT_EQ(walk->mPath[0], IVec(int(point.x / 32), int(point.y / 32)));
    InteractAction* attack = Interaction(mUnit, 1);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->mInteraction, InteractAttack);
    EXPECT_EQ(attack->mTarget, intruder);
}

// With no path to the intruder the attack stands alone at index 0, with no walk before it. The
// second log line is what tells this case from a successful approach.
TEST_F(InteractionTest, FailedApproachStillQueuesTheAttack)
{
    Intruder* intruder = AddIntruder(5, 6); // behind the locked door
    std::string out = Logged([&] { mUnit->InteractWith(intruder); });
    EXPECT_EQ(out, "Attack intruder\nFailed to approach other guy\n");
    ASSERT_EQ(mUnit->mActions.size(), 1u);
    InteractAction* attack = Interaction(mUnit, 0);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->mTarget, intruder);
}
} // namespace
