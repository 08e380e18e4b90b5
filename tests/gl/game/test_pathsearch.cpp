// The path search on a loaded level: which doors block it, the door found by its exact
// position, and the doors an intruder's search records.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "levelstate.h"

namespace
{
// Two rooms joined only through the door at (3, 2); the unit stands at (1, 2).
const std::vector<std::string> kTwoRooms = {
    "#######", "#..#..#", "#0.L..#", "#..#..#", "#######",
};

bool Contains(const std::vector<IVec>& path, IVec tile)
{
    return std::find(path.begin(), path.end(), tile) != path.end();
}

class PathSearchLevel : public LevelStateTest
{
protected:
    void SetUp() override
    {
        LevelStateTest::SetUp();
        Load(kTwoRooms);
        mUnit = At<Playable>(1, 2);
        mDoor = At<Door>(3, 2);
        ASSERT_NE(mUnit, nullptr);
        ASSERT_NE(mDoor, nullptr);
        ASSERT_TRUE(mDoor->IsLocked());
    }
    std::vector<IVec> Across() { return mUnit->CalculatePath(IVec(1, 2), IVec(5, 2)); }

    Playable* mUnit = nullptr;
    Door* mDoor = nullptr;
};

TEST_F(PathSearchLevel, LockedDoorBlocks)
{
    EXPECT_TRUE(Across().empty());
}

TEST_F(PathSearchLevel, UnlockedDoorLetsThePathThrough)
{
    mDoor->TryUnlock();
    std::vector<IVec> path = Across();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), IVec(5, 2));
    EXPECT_TRUE(Contains(path, IVec(3, 2)));
}

TEST_F(PathSearchLevel, BrokenLockedDoorLetsThePathThrough)
{
    mDoor->Break();
    ASSERT_TRUE(mDoor->IsLocked());
    EXPECT_TRUE(Contains(Across(), IVec(3, 2)));
}

TEST_F(PathSearchLevel, DoorTileWithoutADoorDoesNotBlock)
{
    auto& objects = mGame->mObjects;
    objects.erase(std::find(objects.begin(), objects.end(), mDoor));
    delete mDoor;
    EXPECT_TRUE(Contains(Across(), IVec(3, 2)));
}

TEST_F(PathSearchLevel, DoorOffItsTileCornerDoesNotBlock)
{
    // The door is looked up by its exact position only.
    mDoor->mPosition.x += 0.5f;
    EXPECT_TRUE(Contains(Across(), IVec(3, 2)));
}

TEST_F(PathSearchLevel, PathMayEndOnALockedDoor)
{
    // The goal test comes first: this is how a unit is sent to work on a door.
    std::vector<IVec> path = mUnit->CalculatePath(IVec(1, 2), IVec(3, 2));
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0], IVec(3, 2));
    EXPECT_EQ(path[1], IVec(2, 2));
}

TEST_F(PathSearchLevel, ChangesNothingOnTheLevel)
{
    Across();
    EXPECT_TRUE(mDoor->IsLocked());
    EXPECT_FALSE(mDoor->IsBroken());
    EXPECT_EQ(mDoor->mPosition, Vector(96, 64));
    EXPECT_EQ(mUnit->mActions.size(), 0u);
}

TEST_F(PathSearchLevel, AttackPathRecordsTheDoorEachTimeItIsMet)
{
    Intruder* intruder = AddIntruder(1, 1);
    std::vector<IVec> path = intruder->CalculateAttackPath(IVec(1, 2), IVec(5, 2));
    EXPECT_TRUE(path.empty());
    // The door tile borders three tiles of the left room, and each one is expanded once.
    ASSERT_EQ(intruder->mBlockingDoors.size(), 3u);
    for (Door* door : intruder->mBlockingDoors)
        EXPECT_EQ(door, mDoor);

    // The next search appends; nothing but the intruder's decisions empties the queue.
    intruder->CalculateAttackPath(IVec(1, 2), IVec(5, 2));
    EXPECT_EQ(intruder->mBlockingDoors.size(), 6u);
}

TEST_F(PathSearchLevel, PlainPathOfAnIntruderRecordsNoDoor)
{
    Intruder* intruder = AddIntruder(1, 1);
    EXPECT_TRUE(intruder->CalculatePath(IVec(1, 2), IVec(5, 2)).empty());
    EXPECT_TRUE(intruder->mBlockingDoors.empty());
}

TEST_F(PathSearchLevel, OpenDoorsAreNotRecorded)
{
    Intruder* intruder = AddIntruder(1, 1);
    mDoor->TryUnlock();
    EXPECT_FALSE(intruder->CalculateAttackPath(IVec(1, 2), IVec(5, 2)).empty());
    EXPECT_TRUE(intruder->mBlockingDoors.empty());
}

// A successful search still records a locked door it met on a side route.
TEST_F(LevelStateTest, SuccessfulAttackPathRecordsSideDoor)
{
    Load({
        "########",
        "#......#",
        "###L####",
        "#......#",
        "########",
    });
    Door* side = At<Door>(3, 2);
    ASSERT_NE(side, nullptr);
    Intruder* intruder = AddIntruder(1, 1);
    std::vector<IVec> path = intruder->CalculateAttackPath(IVec(1, 1), IVec(6, 1));
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(Contains(path, IVec(3, 2)));
    ASSERT_FALSE(intruder->mBlockingDoors.empty());
    EXPECT_EQ(intruder->mBlockingDoors.front(), side);
}

// An entry-door tile without its door (one that could not be oriented) is floor for movement
// and for the search alike.
TEST_F(LevelStateTest, EntryDoorTileWithoutItsDoorDoesNotBlock)
{
    Load({"#####", "#0E.#", "#####"});
    Playable* unit = At<Playable>(1, 1);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(At<EntryDoor>(2, 1), nullptr);
    auto& objects = mGame->mObjects;
    EntryDoor* door = At<EntryDoor>(2, 1);
    objects.erase(std::find(objects.begin(), objects.end(), door));
    delete door;
    EXPECT_EQ(unit->CalculatePath(IVec(1, 1), IVec(3, 1)),
              (std::vector<IVec>{IVec(3, 1), IVec(2, 1)}));
}
} // namespace
