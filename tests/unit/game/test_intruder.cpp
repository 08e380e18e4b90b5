// Intruder decisions on loaded levels: whom they hunt, the walk toward the secret, breaking
// the door that blocks every route, the look-around while breaking, and a level without a
// secret.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "levelworld.h"

namespace
{
class IntruderTest : public LevelWorldTest
{
protected:
    static InteractAction* Interaction(Playable* unit, size_t index)
    {
        if (unit->mActions.size() <= index || unit->mActions[index]->mKind != ActionInteract)
            return nullptr;
        return static_cast<InteractAction*>(unit->mActions[index]);
    }
    static PathingAction* Walk(Playable* unit)
    {
        if (unit->mActions.empty() || unit->mActions.front()->mKind != ActionPathing)
            return nullptr;
        return static_cast<PathingAction*>(unit->mActions.front());
    }
    static int Count(const std::string& text, const std::string& line)
    {
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            n++;
        return n;
    }
};

// A long room: a unit at (2, 2) and the secret at (10, 3).
std::vector<std::string> Hall(char unit)
{
    std::string row2 = "#.0........#";
    row2[2] = unit;
    return {"############", "#..........#", row2, "#.........X#", "############"};
}

TEST_F(IntruderTest, IsNeverSelectableAndHuntsNothingAtStart)
{
    Load(Hall('2'));
    Intruder* intruder = AddIntruder(6, 1);
    EXPECT_FALSE(intruder->CanSelect());
    EXPECT_EQ(intruder->mType, 2);
    EXPECT_EQ(intruder->mScanTimer, 0.0f);
    EXPECT_TRUE(intruder->mBlockingDoors.empty());
    EXPECT_TRUE(intruder->mActions.empty());
}

TEST_F(IntruderTest, GoalIsTheFirstSecretOfTheList)
{
    Load({"#######", "#X...X#", "#######"});
    std::vector<Secret*> secrets = All<Secret>();
    ASSERT_EQ(secrets.size(), 2u);
    Intruder* intruder = AddIntruder(3, 1);
    EXPECT_EQ(intruder->GetGoal(), secrets[0]);
}

// A secret of a class made outside the game, listed before the level's own: the goal is still
// the first object that is a secret.
TEST_F(IntruderTest, GoalMayBeOfAClassDerivedFromSecret)
{
    struct MarkedSecret : Secret
    {
        using Secret::Secret;
    };
    Load({"#######", "#.....#", "#######"});
    Intruder* intruder = AddIntruder(1, 1);
    EXPECT_EQ(intruder->GetGoal(), nullptr);
    MarkedSecret* marked = new MarkedSecret(World(), 4, 1, 1, 1);
    mGame->Spawn(marked);
    mGame->Spawn(new Secret(World(), 5, 1, 1, 1));
    EXPECT_EQ(intruder->GetGoal(), marked);
}

TEST_F(IntruderTest, GoesForAVisibleSquadUnitFirst)
{
    Load(Hall('0'));
    Playable* unit = At<Playable>(2, 2);
    Intruder* intruder = AddIntruder(6, 1);
    Run(1);
    ASSERT_EQ(intruder->mActions.size(), 2u);
    PathingAction* walk = Walk(intruder);
    ASSERT_NE(walk, nullptr);
    // Toward a point 60 short of the unit: the tile of mPosition + n * (|d| - 60).
    Vector d = unit->GetCenter() - Vector(192 + 11, 32 + 11);
    Vector point =
        Vector(192, 32) + d.GetNormalized() * static_cast<float>(int(d.GetLength() - 60));
    EXPECT_EQ(walk->mPath[0], IVec(int(point.x / 32), int(point.y / 32)));
    InteractAction* attack = Interaction(intruder, 1);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->mInteraction, InteractAttack);
    EXPECT_EQ(attack->mTarget, unit);
}

TEST_F(IntruderTest, UnitsOfTypeOneAreHuntedAndTypeTwoAreNot)
{
    Load(Hall('1'));
    Intruder* hunter = AddIntruder(6, 1);
    hunter->Tick();
    ASSERT_NE(Interaction(hunter, 1), nullptr);
    EXPECT_EQ(Interaction(hunter, 1)->mTarget, At<Playable>(2, 2));

    Load(Hall('2'));
    Intruder* intruder = AddIntruder(6, 1);
    AddIntruder(7, 1); // another intruder in plain sight is no target either
    intruder->Tick();
    ASSERT_EQ(intruder->mActions.size(), 1u);
    PathingAction* walk = Walk(intruder);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->mPath[0], IVec(10, 3)); // the tile under the secret's centre
}

TEST_F(IntruderTest, WalkingPastAUnitInPlainSightIgnoresIt)
{
    // No secret: the walk is given by hand, to the far end of the room.
    Load({"############", "#..........#", "#.0........#", "#..........#", "############"});
    Playable* unit = At<Playable>(2, 2);
    Intruder* intruder = AddIntruder(1, 1);
    PathingAction* walk = new PathingAction(intruder->CalculatePath(IVec(1, 1), IVec(10, 3)));
    ASSERT_FALSE(walk->mPath.empty());
    intruder->mActions.push_back(walk);

    // The walk order stays alone at the front until it ends; in that same tick the idle
    // intruder turns to the unit.
    int updates = 0;
    while (intruder->mActions.size() == 1 && Walk(intruder) != nullptr && updates < 400)
    {
        ASSERT_TRUE(mGame->CanSee(intruder->GetCenter(), unit->GetCenter()));
        Run(1);
        updates++;
    }
    ASSERT_LT(updates, 400);
    EXPECT_GT(updates, 50);
    InteractAction* attack = Interaction(intruder, intruder->mActions.size() - 1);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->mTarget, unit);
}

TEST_F(IntruderTest, FailedApproachStillQueuesTheAttack)
{
    // No walls at the edge: lines leaving the map are not blocked there.
    Load({"0.......X", "........."});
    Playable* unit = At<Playable>(0, 0);
    unit->mPosition = unit->mDesiredPosition = Vector(-300, 10); // off the map, yet in sight
    Intruder* intruder = AddIntruder(3, 1);
    testing::internal::CaptureStdout();
    intruder->Tick();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to approach other guy\n");
    ASSERT_EQ(intruder->mActions.size(), 1u);
    ASSERT_NE(Interaction(intruder, 0), nullptr);
    EXPECT_EQ(Interaction(intruder, 0)->mTarget, unit);
}

// The secret lies behind the only door, which is locked; a squad unit waits out of sight.
const std::vector<std::string> kVault = {
    "#########", "#.......#", "#.......#", "####L####",
    "#0......#", "#...XX..#", "#...XX..#", "#########",
};

TEST_F(IntruderTest, BreaksTheOnlyLockedDoorThenPassesThrough)
{
    Load(kVault);
    Door* door = At<Door>(4, 3);
    ASSERT_NE(door, nullptr);
    Intruder* intruder = AddIntruder(1, 1);
    Run(1);
    ASSERT_EQ(intruder->mActions.size(), 2u);
    ASSERT_NE(Walk(intruder), nullptr);
    EXPECT_EQ(Walk(intruder)->mPath[0], IVec(4, 3)); // walks to the door itself
    InteractAction* breaking = Interaction(intruder, 1);
    ASSERT_NE(breaking, nullptr);
    EXPECT_EQ(breaking->mInteraction, InteractBreak);
    EXPECT_EQ(breaking->mTarget, door);
    EXPECT_TRUE(intruder->mBlockingDoors.empty());

    for (int i = 0; i < 300 && Walk(intruder) != nullptr; i++)
        Run(1);
    ASSERT_EQ(intruder->mActions.front(), breaking);

    testing::internal::CaptureStdout();
    int tick = 0;
    while (!door->IsBroken() && tick < 400)
    {
        Run(1);
        tick++;
    }
    fflush(stdout);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(tick, 362);
    // The order ended in that tick, and the idle intruder's next search, in the same tick,
    // passes through the broken door.
    PathingAction* walk = Walk(intruder);
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(intruder->mActions.size(), 1u);
    EXPECT_EQ(walk->mPath[0], IVec(5, 6)); // the tile under the secret's centre
    EXPECT_NE(std::find(walk->mPath.begin(), walk->mPath.end(), IVec(4, 3)), walk->mPath.end());
    // About once a second it looks for units, and cannot see the one behind the door.
    int looks = Count(log, "Looking for guys\n");
    EXPECT_GE(looks, 4);
    EXPECT_LE(looks, 6);
    EXPECT_EQ(Count(log, "Can't see\n"), looks);
    EXPECT_EQ(Count(log, "Can SEE\n"), 0);

    // Through the opened door it reaches the secret, and the level is lost.
    for (int i = 0; i < 300 && mGame->mStatus == StatusPlaying; i++)
        Run(1);
    EXPECT_EQ(mGame->mStatus, StatusFailed);
}

TEST_F(IntruderTest, ScanWhileBreakingTurnsToAVisibleUnit)
{
    Load(kVault);
    Door* door = At<Door>(4, 3);
    Playable* unit = At<Playable>(1, 4);
    Intruder* intruder = AddIntruder(3, 2);
    intruder->mActions.push_back(new InteractAction(door, InteractBreak));
    intruder->mScanTimer = 0.5f;
    intruder->Tick();
    EXPECT_FLOAT_EQ(intruder->mScanTimer, 0.5f + kUnitTickSeconds); // no scan yet

    unit->mPosition = unit->mDesiredPosition = Vector(200, 40); // steps into sight
    intruder->mScanTimer = 1.0f;
    testing::internal::CaptureStdout();
    intruder->Tick();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Looking for guys\nCan SEE\n");
    ASSERT_EQ(intruder->mActions.size(), 1u);
    ASSERT_NE(Interaction(intruder, 0), nullptr);
    EXPECT_EQ(Interaction(intruder, 0)->mInteraction, InteractAttack);
    EXPECT_EQ(Interaction(intruder, 0)->mTarget, unit);
    EXPECT_FLOAT_EQ(intruder->mScanTimer, 1.0f + kUnitTickSeconds); // left as it was
}

TEST_F(IntruderTest, NoScanWhileWalkingOrShooting)
{
    Load(Hall('0'));
    Intruder* intruder = AddIntruder(6, 1);
    intruder->mActions.push_back(new PathingAction({IVec(9, 1)}));
    intruder->mScanTimer = 1.0f;
    testing::internal::CaptureStdout();
    intruder->Tick();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The timer restarts in [-0.3, 0] all the same.
    EXPECT_LE(intruder->mScanTimer, 0.0f);
    EXPECT_GT(intruder->mScanTimer, -0.3f);
    EXPECT_EQ(intruder->mActions.size(), 1u);
}

// A locked dead-end door at (1, 1) beside the start; the way to the secret at (7, 2) runs
// through the door at (4, 2).
const std::vector<std::string> kSideDoor = {
    "#########", "#L#.#...#", "#...L..X#", "#...#...#", "#########",
};

TEST_F(IntruderTest, BreakOrderGoesToTheDoorQueuedFirst)
{
    Load(kSideDoor);
    Door* side = At<Door>(1, 1);
    Door* main = At<Door>(4, 2);
    ASSERT_TRUE(side && main);
    main->TryUnlock();
    Intruder* intruder = AddIntruder(1, 2);
    intruder->Tick();
    ASSERT_NE(Walk(intruder), nullptr); // the search succeeded...
    ASSERT_FALSE(intruder->mBlockingDoors.empty());
    EXPECT_EQ(intruder->mBlockingDoors.front(), side); // ...and kept the side door

    // The main door is locked meanwhile; the walk is over.
    main->TryLock();
    intruder->ClearActions();
    intruder->Tick();
    ASSERT_EQ(intruder->mActions.size(), 2u);
    InteractAction* breaking = Interaction(intruder, 1);
    ASSERT_NE(breaking, nullptr);
    EXPECT_EQ(breaking->mInteraction, InteractBreak);
    EXPECT_EQ(breaking->mTarget, side);
    EXPECT_TRUE(intruder->mBlockingDoors.empty());
}

TEST_F(IntruderTest, BreakOrderIsQueuedEvenWhenTheDoorCannotBeReached)
{
    Load(kSideDoor);
    Intruder* intruder = AddIntruder(1, 2);
    Door* far = At<Door>(4, 2);
    intruder->mBlockingDoors.push_back(far);
    // Walled in: no path anywhere, but the recorded door still gets its order.
    for (IVec wall : {IVec(1, 3), IVec(2, 3), IVec(2, 2), IVec(2, 1), IVec(3, 1), IVec(3, 2),
                      IVec(3, 3), IVec(1, 1)})
    {
        unsigned char* p = mGame->mImage->pixels + 4 * (wall.y * mGame->mImage->width + wall.x);
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
    }
    intruder->Tick();
    ASSERT_EQ(intruder->mActions.size(), 1u);
    ASSERT_NE(Interaction(intruder, 0), nullptr);
    EXPECT_EQ(Interaction(intruder, 0)->mTarget, far);
    EXPECT_TRUE(intruder->mBlockingDoors.empty());
}

TEST_F(IntruderTest, WithoutASecretItStaysIdle)
{
    Load({"#######", "#.....#", "#######"});
    Intruder* intruder = AddIntruder(1, 1);
    EXPECT_EQ(intruder->GetGoal(), nullptr);
    Run(30);
    EXPECT_TRUE(intruder->mActions.empty());
    EXPECT_TRUE(intruder->mBlockingDoors.empty());
    EXPECT_EQ(intruder->mPosition, Vector(32, 32));
}
} // namespace
