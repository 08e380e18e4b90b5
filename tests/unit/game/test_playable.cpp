// Units on a loaded level: starting state, damage and removal, the movement keys and the order
// queue, keyboard steering, path following, re-planning, the idle look-around and separation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/platform.h"
#include "levelworld.h"

namespace
{
// An open room with a unit of type 0 at (2, 2) and one of type 3 at (6, 3).
const std::vector<std::string> kRoom = {
    "##########", "#........#", "#.0......#", "#.....3..#", "#........#", "##########",
};

class UnitTest : public LevelWorldTest
{
protected:
    void SetUp() override
    {
        LevelWorldTest::SetUp();
        Load(kRoom);
        mUnit = At<Playable>(2, 2);
        mOther = At<Playable>(6, 3);
        ASSERT_NE(mUnit, nullptr);
        ASSERT_NE(mOther, nullptr);
    }
    // Where a unit stands centred on the tile.
    static Vector AimOf(IVec tile) { return Vector(32.0f * tile.x + 5, 32.0f * tile.y + 5); }

    Playable* mUnit = nullptr;
    Playable* mOther = nullptr;
};

TEST_F(UnitTest, StartsWithItsInitialState)
{
    EXPECT_EQ(mUnit->mPosition, Vector(64, 64));
    EXPECT_EQ(mUnit->mDesiredPosition, Vector(64, 64));
    EXPECT_EQ(mUnit->mSize, Vector(22, 22));
    EXPECT_EQ(mUnit->mHealth, 100);
    EXPECT_EQ(mUnit->mFacing, Vector(0, 1));
    EXPECT_EQ(mUnit->mType, 0);
    EXPECT_EQ(mOther->mType, 3);
    EXPECT_FALSE(mUnit->mMoveLeft || mUnit->mMoveRight || mUnit->mMoveUp || mUnit->mMoveDown);
    EXPECT_FALSE(mUnit->IsSelected());
    EXPECT_TRUE(mUnit->CanSelect());
    EXPECT_TRUE(mUnit->mActions.empty());
    for (Playable* unit : {mUnit, mOther})
    {
        EXPECT_GE(unit->mIdleTimer, 0.0f);
        EXPECT_LT(unit->mIdleTimer, 10.0f);
        EXPECT_GE(unit->mIdleTurn, 0.0f);
        EXPECT_LT(unit->mIdleTurn, 1.0f);
    }
}

TEST_F(UnitTest, DamageStopsAtZeroAndTheUnitLeavesPlay)
{
    mOther->Damage(5);
    EXPECT_EQ(mOther->mHealth, 95);
    mUnit->Damage(150);
    EXPECT_EQ(mUnit->mHealth, 0);
    EXPECT_TRUE(mUnit->IsDead());
    EXPECT_FALSE(mUnit->mRemoved);

    Run(1);
    EXPECT_TRUE(mUnit->mRemoved);
    EXPECT_EQ(All<Playable>().size(), 1u);
    ASSERT_EQ(mGame->mDeadObjects.size(), 1u);
    EXPECT_EQ(mGame->mDeadObjects[0], mUnit);
}

TEST_F(UnitTest, TheRestOfTheTickRunsWhenTheUnitIsRemoved)
{
    mUnit->Damage(100);
    mUnit->mVelocity = Vector(2, 0);
    mUnit->Tick();
    EXPECT_TRUE(mUnit->mRemoved);
    EXPECT_EQ(mUnit->mFacing, Vector(2, 0)); // copied as it is, not normalised
    EXPECT_FLOAT_EQ(mUnit->mVelocity.x, 1.6f);
}

struct KeyCase
{
    int key;
    int flag; // 0 left, 1 right, 2 up, 3 down, -1 none
};

TEST_F(UnitTest, EachMovementKeySetsOnlyItsFlag)
{
    const KeyCase cases[] = {
        {Platform::KeyLeft, 0},   {Platform::KeyA, 0},      {Platform::KeyRight, 1},
        {Platform::KeyA + 3, 1},  {Platform::KeyUp, 2},     {Platform::KeyA + 22, 2},
        {Platform::KeyDown, 3},   {Platform::KeyA + 18, 3}, {Platform::KeySpace, -1},
        {Platform::KeyA + 1, -1}, {Platform::KeyShift, -1},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE("key " + std::to_string(c.key));
        mUnit->UnSelect();
        mUnit->KeyDown(0, c.key);
        bool flags[4] = {mUnit->mMoveLeft, mUnit->mMoveRight, mUnit->mMoveUp, mUnit->mMoveDown};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(flags[i], i == c.flag) << "flag " << i;

        // Other flags keep their values: set them all, release this key.
        mUnit->mMoveLeft = mUnit->mMoveRight = mUnit->mMoveUp = mUnit->mMoveDown = true;
        mUnit->KeyUp(0, c.key);
        bool after[4] = {mUnit->mMoveLeft, mUnit->mMoveRight, mUnit->mMoveUp, mUnit->mMoveDown};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(after[i], i != c.flag) << "flag " << i;
    }
}

TEST_F(UnitTest, UnSelectClearsSelectionAndFlags)
{
    mUnit->Select();
    mUnit->KeyDown(0, Platform::KeyLeft);
    mUnit->KeyDown(0, Platform::KeyUp);
    ASSERT_TRUE(mUnit->IsSelected());
    mUnit->UnSelect();
    EXPECT_FALSE(mUnit->IsSelected());
    EXPECT_FALSE(mUnit->mMoveLeft || mUnit->mMoveRight || mUnit->mMoveUp || mUnit->mMoveDown);
}

TEST_F(UnitTest, AnyKeyDownClearsTheOrdersAndKeyUpKeepsThem)
{
    mUnit->MoveTo(Vector(250, 130));
    ASSERT_EQ(mUnit->mActions.size(), 1u);
    mUnit->KeyUp(0, Platform::KeyLeft);
    EXPECT_EQ(mUnit->mActions.size(), 1u);
    mUnit->KeyDown(0, Platform::KeySpace);
    EXPECT_TRUE(mUnit->mActions.empty());
}

TEST_F(UnitTest, HeldKeyRampsTheSpeedUpToThree)
{
    mUnit->Select();
    mUnit->KeyDown(0, Platform::KeyRight);
    const float ramp[] = {1, 1.8f, 2.44f, 2.952f, 3, 3};
    for (float expected : ramp)
    {
        mUnit->Tick();
        EXPECT_FLOAT_EQ(mUnit->mVelocity.x, expected);
        EXPECT_FLOAT_EQ(mUnit->mVelocity.y, 0);
        EXPECT_EQ(mUnit->mDesiredPosition, mUnit->mPosition + mUnit->mVelocity);
    }
    // Released, the unit glides on while the velocity shrinks.
    mUnit->KeyUp(0, Platform::KeyRight);
    const float glide[] = {2.4f, 1.92f, 1.536f};
    for (float expected : glide)
    {
        mUnit->Tick();
        EXPECT_FLOAT_EQ(mUnit->mVelocity.x, expected);
        EXPECT_EQ(mUnit->mDesiredPosition, mUnit->mPosition + mUnit->mVelocity);
    }
}

TEST_F(UnitTest, SpeedIsClampedPerAxis)
{
    mUnit->Select();
    mUnit->KeyDown(0, Platform::KeyUp);
    mUnit->KeyDown(0, Platform::KeyA);
    for (int i = 0; i < 10; i++)
        mUnit->Tick();
    EXPECT_FLOAT_EQ(mUnit->mVelocity.x, -3);
    EXPECT_FLOAT_EQ(mUnit->mVelocity.y, -3);
}

TEST_F(UnitTest, LeftAndDTogetherOnlyDecay)
{
    mUnit->Select();
    mUnit->mVelocity = Vector(2, 0);
    mUnit->KeyDown(0, Platform::KeyLeft);
    mUnit->KeyDown(0, Platform::KeyA + 3);
    ASSERT_TRUE(mUnit->mMoveLeft && mUnit->mMoveRight);
    const float decay[] = {1.6f, 1.28f, 1.024f};
    for (float expected : decay)
    {
        mUnit->Tick();
        EXPECT_FLOAT_EQ(mUnit->mVelocity.x, expected);
    }
}

TEST_F(UnitTest, KeysSteerOnlyASelectedIdleUnit)
{
    mUnit->mMoveRight = true; // not selected
    mUnit->Tick();
    EXPECT_EQ(mUnit->mVelocity, Vector(0, 0));
    EXPECT_EQ(mUnit->mDesiredPosition, Vector(64, 64));

    mUnit->Select();
    mUnit->MoveTo(Vector(250, 70)); // walking: the order steers, not the keys
    mUnit->Tick();
    ASSERT_FALSE(mUnit->mActions.empty());
    EXPECT_FLOAT_EQ(mUnit->mVelocity.GetLength(), 1); // the walking direction
}

TEST_F(UnitTest, MoveToAnUnreachableTileAddsNothing)
{
    mUnit->MoveTo(Vector(-100, 70));
    EXPECT_TRUE(mUnit->mActions.empty());
    mUnit->MoveTo(Vector(9 * 32 + 4, 70)); // the goal is a wall beside floor: reachable
    EXPECT_EQ(mUnit->mActions.size(), 1u);
    mUnit->MoveTo(Vector(250, 130)); // appended, not replacing
    EXPECT_EQ(mUnit->mActions.size(), 2u);
}

TEST_F(UnitTest, MoveToTheOwnTileEndsWithoutMoving)
{
    // The start tile uses an offset of 16: (50 + 16) / 32 is column 2, while the centre,
    // at 61, lies in column 1. The aim point of tile (2, 2) is 19 away.
    mUnit->mPosition = mUnit->mDesiredPosition = Vector(50, 64);
    mUnit->MoveTo(Vector(70, 70));
    ASSERT_EQ(mUnit->mActions.size(), 1u);
    ASSERT_EQ(mUnit->mActions.front()->mKind, ActionPathing);
    PathingAction* order = static_cast<PathingAction*>(mUnit->mActions.front());
    ASSERT_EQ(order->mPath.size(), 1u);
    EXPECT_EQ(order->mPath[0], IVec(2, 2));

    mUnit->Tick();
    ASSERT_EQ(mUnit->mActions.size(), 1u);
    EXPECT_TRUE(order->mPath.empty());
    EXPECT_EQ(mUnit->mDesiredPosition, Vector(50, 64));
    mUnit->Tick();
    EXPECT_TRUE(mUnit->mActions.empty());
    EXPECT_EQ(mUnit->mDesiredPosition, Vector(50, 64));
}

struct ArrivalCase
{
    const char* name;
    size_t waypoints; // path length; the next waypoint is (5, 2)
    float distance;   // from the aim point, along x
    bool arrives;
};

TEST_F(UnitTest, WaypointsAreDroppedBelowTwelveAndTheLastBelowThirtyTwo)
{
    const ArrivalCase cases[] = {
        {"inner at 11.9", 2, 11.9f, true}, {"inner at 12", 2, 12, false},
        {"inner at 20", 2, 20, false},     {"last at 31.9", 1, 31.9f, true},
        {"last at 32", 1, 32, false},      {"last at 12", 1, 12, true},
    };
    for (const ArrivalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<IVec> path(c.waypoints, IVec(8, 4));
        path.back() = IVec(5, 2);
        Vector start = AimOf(IVec(5, 2)) - Vector(c.distance, 0);
        mUnit->mPosition = mUnit->mDesiredPosition = start;
        PathingAction order(path);
        mUnit->HandlePathing(&order);
        EXPECT_EQ(mUnit->mVelocity, Vector(1, 0));
        if (c.arrives)
        {
            EXPECT_EQ(order.mPath.size(), c.waypoints - 1);
            EXPECT_EQ(mUnit->mDesiredPosition, start);
            // Two to three seconds before the next re-planning.
            EXPECT_LE(order.mTimer, 0.0f);
            EXPECT_GT(order.mTimer, -1.0f);
        }
        else
        {
            EXPECT_EQ(order.mPath.size(), c.waypoints);
            EXPECT_EQ(mUnit->mDesiredPosition, start + Vector(3, 0));
            EXPECT_FLOAT_EQ(order.mTimer, kUnitTickSeconds);
        }
    }
}

TEST_F(UnitTest, WalksThreeUnitsPerTickAndStopsShortOfTheGoal)
{
    mUnit->MoveTo(Vector(7 * 32 + 10, 4 * 32 + 10));
    ASSERT_EQ(mUnit->mActions.size(), 1u);
    PathingAction* order = static_cast<PathingAction*>(mUnit->mActions.front());
    ASSERT_FALSE(order->mPath.empty());
    EXPECT_EQ(order->mPath[0], IVec(7, 4));
    Vector d = AimOf(order->mPath.back()) - mUnit->mPosition;
    Run(1);
    // The move phase carries the unit in unit steps, so the float sum is not exact.
    EXPECT_NEAR((mUnit->mPosition - Vector(64, 64)).GetLength(), 3, 1e-4);
    EXPECT_NEAR(mUnit->mPosition.x, 64 + d.GetNormalized().x * 3, 1e-4);

    int updates = 1;
    while (!mUnit->mActions.empty() && updates < 300)
    {
        Run(1);
        updates++;
    }
    ASSERT_TRUE(mUnit->mActions.empty());
    float left = (AimOf(IVec(7, 4)) - mUnit->mPosition).GetLength();
    EXPECT_LT(left, 32);
    EXPECT_GT(left, 3); // the last waypoint is dropped before the unit is centred on it
}

TEST_F(UnitTest, StuckForTwoSecondsReplansToTheSameGoal)
{
    std::vector<IVec> path = {IVec(7, 4), IVec(1, 4)}; // a detour: its next tile is far away
    PathingAction* order = new PathingAction(path);
    order->mTimer = 2.0f;
    mUnit->mActions.push_back(order);
    testing::internal::CaptureStdout();
    mUnit->Tick();
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Recalculating path\n"), std::string::npos);
    EXPECT_EQ(order->mTimer, 0.0f);
    EXPECT_EQ(mUnit->mDesiredPosition, Vector(64, 64)); // no step in that tick
    // From the tile under the centre (75, 75), not from the start tile of MoveTo.
    std::vector<IVec> expected = mUnit->CalculatePath(IVec(2, 2), IVec(7, 4));
    ASSERT_EQ(order->mPath.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(order->mPath[i], expected[i]);
}

TEST_F(UnitTest, ReplanningIntoNothingEndsTheWalkNextTick)
{
    std::vector<IVec> path = {IVec(-3, 4), IVec(3, 2)}; // a goal that is no longer reachable
    PathingAction* order = new PathingAction(path);
    order->mTimer = 2.0f;
    mUnit->mActions.push_back(order);
    InteractAction* next = new InteractAction(mOther, InteractHeal);
    mUnit->mActions.push_back(next);
    mUnit->Tick();
    ASSERT_EQ(mUnit->mActions.front(), order);
    EXPECT_TRUE(order->mPath.empty());
    mUnit->Tick();
    ASSERT_EQ(mUnit->mActions.size(), 1u);
    EXPECT_EQ(mUnit->mActions.front(), next);
}

struct IdleCase
{
    float before;
    bool turns;
    bool resets;
};

TEST_F(UnitTest, IdleUnitTurnsOnlyInsideTheWindow)
{
    const IdleCase cases[] = {
        {9.98f, false, false},                        // 9.9967 after the tick
        {9.99f, true, false},                         // 10.0067
        {10.15f, true, false}, {10.28f, true, false}, // 10.2967
        {10.29f, false, true},                        // 10.3067
        {12.0f, false, true},
    };
    for (const IdleCase& c : cases)
    {
        SCOPED_TRACE(c.before);
        mUnit->mFacing = Vector(0, 1);
        mUnit->mIdleTurn = 1.0f; // the largest turn: 0.1 radian per tick
        mUnit->mIdleTimer = c.before;
        mUnit->Tick();
        if (c.turns)
        {
            EXPECT_NEAR(mUnit->mFacing.x, -sinf(0.1f), 1e-6);
            EXPECT_NEAR(mUnit->mFacing.y, cosf(0.1f), 1e-6);
        }
        else
        {
            EXPECT_EQ(mUnit->mFacing, Vector(0, 1));
        }
        if (c.resets)
        {
            EXPECT_GE(mUnit->mIdleTimer, 0.0f);
            EXPECT_LT(mUnit->mIdleTimer, 3.0f);
            EXPECT_LT(mUnit->mIdleTurn, 1.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(mUnit->mIdleTimer, c.before + kUnitTickSeconds);
            EXPECT_EQ(mUnit->mIdleTurn, 1.0f);
        }
    }
}

TEST_F(UnitTest, IdleTurnRateStaysTheSameThroughTheWindow)
{
    mUnit->mFacing = Vector(1, 0);
    mUnit->mIdleTurn = 0.25f; // (0.25 - 0.5) * 0.2 = -0.05 radian per tick
    mUnit->mIdleTimer = 10.0f;
    float angle = 0;
    int turns = 0;
    for (int i = 0; i < 30 && mUnit->mIdleTimer >= 10.0f; i++)
    {
        Vector before = mUnit->mFacing;
        mUnit->Tick();
        if (mUnit->mFacing == before)
            continue;
        float step = atan2f(mUnit->mFacing.y, mUnit->mFacing.x) - atan2f(before.y, before.x);
        EXPECT_NEAR(step, -0.05f, 1e-5);
        angle += step;
        turns++;
    }
    // About 0.3 seconds of turning: 17 or 18 ticks, depending on the float accumulation.
    EXPECT_GE(turns, 17);
    EXPECT_LE(turns, 18);
    EXPECT_LT(mUnit->mIdleTimer, 3.0f);
}

TEST_F(UnitTest, SelectedOrBusyUnitsDoNotLookAround)
{
    mUnit->mIdleTimer = 10.1f;
    mUnit->Select();
    mUnit->Tick();
    EXPECT_EQ(mUnit->mFacing, Vector(0, 1));
    EXPECT_EQ(mUnit->mIdleTimer, 10.1f);

    mUnit->UnSelect();
    mUnit->mActions.push_back(new InteractAction(mOther, InteractHeal)); // never ends
    mUnit->Tick();
    EXPECT_EQ(mUnit->mIdleTimer, 10.1f);
}

struct SeparationCase
{
    float distance;
    float push; // how far each of the two desired positions moves apart
};

TEST_F(UnitTest, UnitsCloserThanThirteenShoveEachOtherApart)
{
    const SeparationCase cases[] = {{13.0f, 0}, {12.5f, 0.5f}, {20, 0}, {7.5f, 3.0f}};
    Intruder* intruder = AddIntruder(6, 1);
    for (Playable* other : {mOther, static_cast<Playable*>(intruder)})
    {
        for (const SeparationCase& c : cases)
        {
            SCOPED_TRACE(c.distance);
            mUnit->mIdleTimer = 0;
            mUnit->mPosition = mUnit->mDesiredPosition = Vector(100, 100);
            other->mPosition = other->mDesiredPosition = Vector(100 + c.distance, 100);
            mUnit->Tick();
            EXPECT_FLOAT_EQ(mUnit->mDesiredPosition.x, 100 - c.push);
            EXPECT_FLOAT_EQ(other->mDesiredPosition.x, 100 + c.distance + c.push);
            EXPECT_FLOAT_EQ(mUnit->mDesiredPosition.y, 100);
            other->mPosition = other->mDesiredPosition = Vector(200, 130);
        }
    }
}

TEST_F(UnitTest, UnitsOnTheSameSpotAreNotPushed)
{
    mUnit->mPosition = mUnit->mDesiredPosition = Vector(100, 100);
    mOther->mPosition = mOther->mDesiredPosition = Vector(100, 100);
    mUnit->Tick();
    EXPECT_EQ(mUnit->mDesiredPosition, Vector(100, 100));
    EXPECT_EQ(mOther->mDesiredPosition, Vector(100, 100));
}
} // namespace
