// Doors open for nearby units unless locked, report their opening on the second opening step,
// and entry doors release an intruder above them every 600 ticks, all in step.
#include <gtest/gtest.h>

#include "levelworld.h"

// Checks how a door steps between shut (mOpening 0) and fully open (7), and how entry doors stay
// shut while releasing intruders on a timer. The plain door cases call the door's own Tick, so no
// level update runs, units stay where they are put, and each tick moves the opening by at most one
// step. The timed entry door cases go through Run instead, because the level's status must be able
// to halt the timer.
class DoorTest : public LevelWorldTest
{
protected:
    void SetUp() override
    {
        LevelWorldTest::SetUp();
        Load({"#####", "#.L.#", "#####"});
        mDoor = At<Door>(2, 1);
        ASSERT_NE(mDoor, nullptr);
        mGame->mEvents = &mEvents;
    }
    // A unit whose centre is `distance` left of the door's centre (80, 48).
    Playable* UnitLeftOfDoor(float distance)
    {
        // mPosition is the top-left corner and the centre lies 11 further on both axes, so a
        // distance of 10 gives the corner (59, 37) and the centre (70, 48).
        Playable* unit = new Playable(World(), Vector(80 - distance - 11, 48 - 11), 0);
        mGame->Spawn(unit);
        return unit;
    }
    void Tick(int n)
    {
        for (int i = 0; i < n; i++)
            mDoor->Tick();
    }

    vktest::CountingEvents mEvents;
    Door* mDoor = nullptr;
};

TEST_F(DoorTest, LockedDoorStaysShutUnlockedOneOpensAndCloses)
{
    Playable* unit = UnitLeftOfDoor(10);
    Tick(5);
    EXPECT_EQ(mDoor->mOpening, 0);
    mDoor->TryUnlock();
    Tick(3);
    EXPECT_EQ(mDoor->mOpening, 3);
    Tick(10);
    EXPECT_EQ(mDoor->mOpening, 7);
    unit->mPosition = Vector(0, 0);
    Tick(1);
    EXPECT_EQ(mDoor->mOpening, 6) << "closes on the first tick nobody is near";
    Tick(10);
    EXPECT_EQ(mDoor->mOpening, 0);
}

TEST_F(DoorTest, OpeningDistanceIsStrict)
{
    mDoor->TryUnlock();
    UnitLeftOfDoor(24);
    Tick(2);
    EXPECT_EQ(mDoor->mOpening, 0);
    // The unit at exactly 24 is still standing there, so only the closer one can account for the
    // two opening steps.
    UnitLeftOfDoor(23.9f);
    Tick(2);
    EXPECT_EQ(mDoor->mOpening, 2);
}

// No unit is spawned here: the break alone drives the door open, and once it is repaired nothing
// holds it, so it takes seven ticks to close.
TEST_F(DoorTest, BrokenDoorIsOpenLockedOrNot)
{
    mDoor->Break();
    Tick(7);
    EXPECT_EQ(mDoor->mOpening, 7);
    EXPECT_TRUE(mDoor->IsLocked());
    mDoor->Fix();
    Tick(7);
    EXPECT_EQ(mDoor->mOpening, 0);
}

TEST_F(DoorTest, OpeningIsReportedOnTheSecondStepOnly)
{
    mDoor->TryUnlock();
    Playable* unit = UnitLeftOfDoor(5);
    Tick(1);
    EXPECT_EQ(mEvents.doorsOpened, 0) << "0 -> 1 is silent";
    Tick(1);
    EXPECT_EQ(mEvents.doorsOpened, 1) << "1 -> 2 plays";
    Tick(8);
    EXPECT_EQ(mEvents.doorsOpened, 1);
    unit->mPosition = Vector(0, 0);
    Tick(6); // back to step 1
    EXPECT_EQ(mDoor->mOpening, 1);
    unit->mPosition = Vector(80 - 5 - 11, 48 - 11);
    Tick(1);
    EXPECT_EQ(mEvents.doorsOpened, 2) << "re-opening from step 1 plays again";
    // A door left at step 1 by a leaving unit plays nothing.
    unit->mPosition = Vector(0, 0);
    // From step 2 the door reaches 0 and stays there, so the single tick that follows is the
    // silent 0 -> 1 and the count remains 2.
    Tick(7);
    unit->mPosition = Vector(80 - 5 - 11, 48 - 11);
    Tick(1);
    unit->mPosition = Vector(0, 0);
    Tick(2);
    EXPECT_EQ(mEvents.doorsOpened, 2);
}

class EntryDoorTest : public LevelWorldTest
{
};

TEST_F(EntryDoorTest, OneIntruderEvery600TicksFromEachDoorInStep)
{
    // The open top row leaves room for the release point, one tile above each door.
    Load({"..........", "#E######E#", "X........."});
    std::vector<EntryDoor*> doors = All<EntryDoor>();
    ASSERT_EQ(doors.size(), 2u);
    Run(599);
    EXPECT_TRUE(All<Intruder>().empty());
    Run(1);
    std::vector<Intruder*> intruders = All<Intruder>();
    ASSERT_EQ(intruders.size(), 2u) << "both doors release on the same tick";
    // 32 units above the door's centre, in list order.
    EXPECT_EQ(intruders[0]->mPosition, doors[0]->GetCenter() + Vector(0, -32));
    EXPECT_EQ(intruders[1]->mPosition, doors[1]->GetCenter() + Vector(0, -32));
    EXPECT_EQ(intruders[0]->mType, 2);
    EXPECT_FLOAT_EQ(doors[0]->mSpawnTimer, 0);
}

TEST_F(EntryDoorTest, AlwaysLockedAlwaysBlocking)
{
    Load({"#E#"});
    EntryDoor* door = At<EntryDoor>(1, 0);
    ASSERT_NE(door, nullptr);
    door->TryUnlock();
    door->Tick();
    EXPECT_TRUE(door->IsLocked());
    EXPECT_EQ(door->mOpening, 0);
    EXPECT_TRUE(door->Collides(48, 16, 11));
    // x = 64 is the tile's right edge, so a unit centred there is not blocked even though its
    // half-size of 11 reaches into the tile.
    EXPECT_FALSE(door->Collides(64, 16, 11));
    door->Break();
    door->Tick();
    EXPECT_EQ(door->mOpening, 0) << "breaking only changes the lights";
}

TEST_F(EntryDoorTest, TimerStandsStillAfterTheLevelEnds)
{
    Load({"#E#"});
    EntryDoor* door = At<EntryDoor>(1, 0);
    Run(10);
    float timer = door->mSpawnTimer;
    mGame->mStatus = StatusWon;
    Run(10);
    EXPECT_FLOAT_EQ(door->mSpawnTimer, timer);
}
