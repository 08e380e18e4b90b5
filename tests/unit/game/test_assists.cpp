// The assists, rules beyond the designed game that a player switches on: the squad returns
// fire, attacks follow their target, and a move order spreads the units over free tiles. Each
// case runs with the assist off too, where the designed rule must hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform.h"
#include "levelworld.h"

namespace
{
// Two rooms joined by a gap in the wall of row 3 at column 8. Units of type 3 are not hunted,
// so the intruders of these tests stand still: the level has no secret either.
const std::vector<std::string> kRooms = {
    "##########", "#3.......#", "#........#", "########.#", "#........#", "##########",
};

class AssistTest : public LevelWorldTest
{
protected:
    void SetUp() override
    {
        LevelWorldTest::SetUp();
        Load(kRooms);
        mGame->mEvents = &mEvents;
        mUnit = At<Playable>(1, 1);
        ASSERT_NE(mUnit, nullptr);
    }

    vktest::CountingEvents mEvents;
    Playable* mUnit = nullptr;
};

TEST_F(AssistTest, AnIdleUnitFiresAtTheNearestIntruderItSeesWithoutWalking)
{
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on ? "assist on" : "assist off");
        Load(kRooms);
        mUnit = At<Playable>(1, 1);
        mGame->mAssists.squadReturnsFire = on;
        mEvents = vktest::CountingEvents();
        Intruder* far = AddIntruder(7, 2);
        Intruder* near = AddIntruder(5, 1);
        Intruder* hidden = AddIntruder(2, 4); // nearer still, behind the wall
        Vector start = mUnit->mPosition;
        Run(60);
        if (!on)
        {
            EXPECT_EQ(mEvents.shots, 0);
            EXPECT_TRUE(mUnit->mActions.empty());
            continue;
        }
        // Aim (0.33 s), then one shot every 0.2 s, at the nearest visible one.
        EXPECT_GE(mEvents.shots, 2);
        ASSERT_EQ(mUnit->mActions.size(), 1u);
        InteractAction* attack = static_cast<InteractAction*>(mUnit->mActions.front());
        EXPECT_EQ(attack->mInteraction, InteractAttack);
        EXPECT_EQ(attack->mTarget, near);
        EXPECT_NE(attack->mTarget, far);
        EXPECT_NE(attack->mTarget, hidden);
        EXPECT_LT((mUnit->mPosition - start).GetLength(), 1.0f) << "it does not walk";
    }
}

TEST_F(AssistTest, ReturnFireReachesSevenTiles)
{
    mGame->mAssists.squadReturnsFire = true;
    struct Case
    {
        int column;
        bool fires;
    } cases[] = {{6, true}, {8, true}, {9, false}, {12, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.column);
        Load({"###############", "#3............#", "###############"});
        mUnit = At<Playable>(1, 1);
        mEvents = vktest::CountingEvents();
        AddIntruder(c.column, 1);
        Run(60);
        EXPECT_EQ(mEvents.shots > 0, c.fires);
    }
}

TEST_F(AssistTest, ReturnFireStopsWhenTheTargetFallsAndYieldsToKeysAndOrders)
{
    mGame->mAssists.squadReturnsFire = true;
    Intruder* intruder = AddIntruder(5, 1);
    Run(30);
    ASSERT_FALSE(mUnit->mActions.empty());
    intruder->mHealth = 0;
    Run(3);
    EXPECT_TRUE(mUnit->mActions.empty()) << "nobody else is in sight";

    // A unit steered by a key is left alone; an order from the player replaces the fire.
    Intruder* second = AddIntruder(6, 2);
    mUnit->Select();
    mUnit->KeyDown(0, Platform::KeyRight);
    Run(30);
    EXPECT_TRUE(mUnit->mActions.empty());
    mUnit->KeyUp(0, Platform::KeyRight);
    Run(30);
    ASSERT_FALSE(mUnit->mActions.empty());
    EXPECT_EQ(static_cast<InteractAction*>(mUnit->mActions.front())->mTarget, second);
    mUnit->ClearActions();
    mUnit->MoveTo(Vector(32 * 4 + 16, 32 * 2 + 16));
    ASSERT_EQ(mUnit->mActions.size(), 1u);
    EXPECT_EQ(mUnit->mActions.front()->mKind, ActionPathing);
}

TEST_F(AssistTest, IntrudersDoNotTakeTheSquadsAssist)
{
    mGame->mAssists.squadReturnsFire = true;
    Intruder* intruder = AddIntruder(5, 1);
    Run(60);
    // The intruder does not hunt a unit of type 3, and the assist is the squad's alone.
    EXPECT_TRUE(intruder->mActions.empty());
}

TEST_F(AssistTest, AnAttackThatFollowsWalksAfterItsTargetOutOfSight)
{
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on ? "assist on" : "assist off");
        Load(kRooms);
        mUnit = At<Playable>(1, 1);
        mGame->mAssists.attackFollowsTarget = on;
        mEvents = vktest::CountingEvents();
        Intruder* intruder = AddIntruder(3, 1);
        mUnit->InteractWith(intruder);
        Run(5);
        // The target slips into the other room, out of sight.
        intruder->mPosition = intruder->mDesiredPosition = Vector(32 * 3 + 5, 32 * 4 + 5);
        int shotsBefore = mEvents.shots;
        Run(600);
        if (!on)
        {
            EXPECT_TRUE(mUnit->mActions.empty()) << "the designed attack ends out of sight";
            EXPECT_EQ(mEvents.shots, shotsBefore);
            EXPECT_EQ(TileOfCenter(mUnit).y, 1) << "and the unit stays in its room";
            continue;
        }
        // Through the gap at column 8 and into the room below, firing once it sees it again.
        EXPECT_GE(TileOfCenter(mUnit).y, 3);
        EXPECT_GT(mEvents.shots, shotsBefore);
        EXPECT_LT(intruder->mHealth, 100) << "its shots hit the target it followed";
    }
}

TEST_F(AssistTest, AFollowingAttackEndsWhenItsTargetFalls)
{
    mGame->mAssists.attackFollowsTarget = true;
    Intruder* intruder = AddIntruder(3, 4); // out of sight from the start
    mUnit->InteractWith(intruder);
    Run(60);
    ASSERT_FALSE(mUnit->mActions.empty());
    intruder->mHealth = 0;
    Run(60);
    EXPECT_TRUE(mUnit->mActions.empty());
}

TEST_F(AssistTest, FreeTilesAroundAClickNearestFirst)
{
    struct Case
    {
        const char* name;
        IVec tile;
        size_t count;
        std::vector<IVec> expected;
    } cases[] = {
        {"the clicked tile first, then the nearest",
         IVec(4, 1),
         4,
         {IVec(4, 1), IVec(3, 1), IVec(5, 1), IVec(4, 2)}},
        {"only tiles joined to the clicked one",
         IVec(1, 4),
         3,
         {IVec(1, 4), IVec(2, 4), IVec(3, 4)}},
        {"a wall gives none", IVec(0, 0), 3, {}},
        {"outside the map gives none", IVec(-1, 2), 3, {}},
        {"none asked, none given", IVec(4, 1), 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<IVec> tiles = mGame->FreeTilesAround(c.tile, c.count);
        ASSERT_EQ(tiles.size(), c.expected.size());
        for (size_t i = 0; i < tiles.size(); i++)
            EXPECT_EQ(tiles[i], c.expected[i]) << i;
    }
    // Asking for more than the rooms hold gives every free tile once.
    std::vector<IVec> all = mGame->FreeTilesAround(IVec(1, 1), 100);
    EXPECT_EQ(all.size(), 8u * 2 + 1 + 8);
    for (const IVec& t : all)
        EXPECT_TRUE(mGame->IsFreeTile(t.x, t.y));
}

TEST_F(AssistTest, DoorsAreNotFreeTiles)
{
    Load({"#####", "#.L.#", "#E###"});
    EXPECT_TRUE(mGame->IsFreeTile(1, 1));
    EXPECT_FALSE(mGame->IsFreeTile(2, 1)) << "a door";
    EXPECT_FALSE(mGame->IsFreeTile(1, 2)) << "an entry door";
    EXPECT_FALSE(mGame->IsFreeTile(0, 1)) << "a wall";
    EXPECT_FALSE(mGame->IsFreeTile(5, 1)) << "off the map";
}
} // namespace
