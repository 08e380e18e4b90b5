// The path search on a loaded level: which doors block it, the door found by its exact
// position, and the doors an intruder's search records.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "levelworld.h"
#include "pathsearchfixture.h"
#include "test_data_util.h"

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

class PathSearchLevel : public LevelWorldTest
{
protected:
    void SetUp() override
    {
        LevelWorldTest::SetUp();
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
TEST_F(LevelWorldTest, SuccessfulAttackPathRecordsSideDoor)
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
// An entry door fills its tile for movement, so the search must not plan through it: a plan
// through it once left a unit pressing against the door and re-planning every 2 s, forever.
const std::vector<std::string> kEntryDoorOnFloor = {
    "#######", "#..#..#", "#0.E..#", "#.....#", "#######",
};

TEST_F(LevelWorldTest, EntryDoorTilesBlockTheSearch)
{
    Load(kEntryDoorOnFloor);
    Playable* unit = At<Playable>(1, 2);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(At<EntryDoor>(3, 2), nullptr);
    std::vector<IVec> path = unit->CalculatePath(IVec(1, 2), IVec(5, 2));
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(Contains(path, IVec(3, 2)));
    // The intruders' search takes the same way and records no door for an entry door.
    Intruder* intruder = AddIntruder(1, 3);
    std::vector<IVec> attack = intruder->CalculateAttackPath(IVec(1, 2), IVec(5, 2));
    EXPECT_EQ(attack, path);
    EXPECT_TRUE(intruder->mBlockingDoors.empty());
    // The goal test still comes first: an entry door can be the goal itself.
    EXPECT_EQ(unit->CalculatePath(IVec(2, 2), IVec(3, 2)), std::vector<IVec>{IVec(3, 2)});
}

TEST_F(LevelWorldTest, AUnitOrderedPastAnEntryDoorWalksAroundIt)
{
    Load(kEntryDoorOnFloor);
    Playable* unit = At<Playable>(1, 2);
    ASSERT_NE(unit, nullptr);
    const Vector goal(32 * 5 + 16, 32 * 2 + 16);
    unit->MoveTo(goal);
    ASSERT_FALSE(unit->mActions.empty());
    Run(590);
    // Arrived (an order ends within 32 of its last tile's centre) and done; a unit that
    // planned through the door would still stand beside it with its order open.
    EXPECT_LT((unit->GetCenter() - goal).GetLength(), 32);
    EXPECT_TRUE(unit->mActions.empty());
}

// Two rooms joined only through an entry door: a unit ordered across once pressed against the
// door and re-planned every 2 s, forever. Now the order finds no way and ends at once.
TEST_F(LevelWorldTest, AUnitOrderedAcrossAnEntryDoorIsNotLeftPressingAgainstIt)
{
    Load({"#######", "#..#..#", "#0.E..#", "#..#..#", "#######"});
    Playable* unit = At<Playable>(1, 2);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(At<EntryDoor>(3, 2), nullptr);
    EXPECT_TRUE(unit->CalculatePath(IVec(1, 2), IVec(5, 2)).empty());
    const Vector start = unit->GetCenter();
    unit->MoveTo(Vector(32 * 5 + 16, 32 * 2 + 16));
    Run(590);
    EXPECT_TRUE(unit->mActions.empty());
    EXPECT_LT((unit->GetCenter() - start).GetLength(), 32) << "it went toward the door";
}

// An entry-door tile without its door (one that could not be oriented) is floor for movement
// and for the search alike.
TEST_F(LevelWorldTest, EntryDoorTileWithoutItsDoorDoesNotBlock)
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
bool PassesAnEntryDoor(Level* game, const std::vector<IVec>& path)
{
    for (size_t i = 1; i < path.size(); i++) // the goal itself may be an entry door
        if (game->Clr(path[i].x, path[i].y) == PixelBlue)
            return true;
    return false;
}

// The step costs of a path from start (1 straight, 2 diagonal), as the search counts them.
int CostOf(IVec start, const std::vector<IVec>& path)
{
    int cost = 0;
    IVec from = start;
    for (auto step = path.rbegin(); step != path.rend(); ++step)
    {
        cost += from.Dist(*step);
        from = *step;
    }
    return cost;
}

// On the shipped levels the routes that units and intruders take stay as they were. From every
// unit's start tile and from the tile where each entry door lets its intruders in, to every
// tile of the map, the path is the one the search gave when entry doors did not block it (the
// search without them among its objects), except where that path crossed an entry door: such
// a path now steps around the door at the same cost. An intruder's walk to a door it means to
// break starts from the gatehouse wall beside the entry door (below); from there the old
// route to the west stepped onto the entry door, so routes from it keep their cost, not
// always their tiles.
TEST_F(LevelWorldTest, ShippedLevelsKeepTheirRoutes)
{
    struct Start
    {
        IVec tile;
        bool sameTiles; // the very same path, not only the same cost
    };
    for (int level = 1; level <= 2; level++)
    {
        SCOPED_TRACE("level " + std::to_string(level));
        std::ifstream in(datatest::AssetPath("level" + std::to_string(level) + ".png"),
                         std::ios::binary);
        ASSERT_TRUE(in.good());
        std::ostringstream bytes;
        bytes << in.rdbuf();
        mDir.Write("level1.png", bytes.str());
        mGame->LoadLevel(1);
        const ImageData* image = mGame->mImage;
        ASSERT_NE(image, nullptr);
        std::vector<GameObject*> withEntryDoors = mGame->mObjects; // of GameObject*, not owned
        std::vector<GameObject*> withoutEntryDoors;                // of GameObject*, not owned
        std::vector<Start> starts;
        for (GameObject* object : withEntryDoors)
        {
            if (dynamic_cast<EntryDoor*>(object) != nullptr)
            {
                IVec door = TileOfCenter(object);
                starts.push_back({IVec(door.x, door.y - 1), true}); // where intruders appear
                // An intruder steps out with its position 32 units above the door's centre;
                // MoveTo starts from the tile under that position + 16.
                Vector out = object->GetCenter() + Vector(0, -32) + Vector(16, 16);
                starts.push_back({IVec(playable_TileOf(out.x), playable_TileOf(out.y)), false});
                EXPECT_TRUE(Solid(mGame->Clr(starts.back().tile.x, starts.back().tile.y)));
            }
            else
                withoutEntryDoors.push_back(object);
            if (dynamic_cast<Playable*>(object) != nullptr)
                starts.push_back({TileOfCenter(object), true});
        }
        ASSERT_LT(withoutEntryDoors.size(), withEntryDoors.size()) << "no entry doors";
        int same = 0;
        int sameCost = 0;
        for (const Start& start : starts)
            for (int y = 0; y < image->height; y++)
                for (int x = 0; x < image->width; x++)
                {
                    IVec goal(x, y);
                    std::vector<IVec> now =
                        vktest::FindPath(image, withEntryDoors, start.tile, goal);
                    std::vector<IVec> before =
                        vktest::FindPath(image, withoutEntryDoors, start.tile, goal);
                    std::string trace = "from (" + std::to_string(start.tile.x) + ", " +
                                        std::to_string(start.tile.y) + ") to (" +
                                        std::to_string(x) + ", " + std::to_string(y) + ")";
                    EXPECT_FALSE(PassesAnEntryDoor(World(), now)) << trace;
                    if (start.sameTiles && !PassesAnEntryDoor(World(), before))
                    {
                        ASSERT_EQ(now, before) << trace;
                        same++;
                    }
                    else if (!Solid(mGame->Clr(x, y)))
                    {
                        // Nobody walks to a wall; a wall right below an entry door is now
                        // reached the long way round, through the base.
                        ASSERT_EQ(now.empty(), before.empty()) << trace;
                        EXPECT_EQ(CostOf(start.tile, now), CostOf(start.tile, before)) << trace;
                        sameCost++;
                    }
                }
        int exact = static_cast<int>(std::count_if(starts.begin(), starts.end(),
                                                   [](const Start& s) { return s.sameTiles; }));
        EXPECT_GT(same, exact * image->width * image->height / 2);
        EXPECT_GT(sameCost, 0);
    }
}
} // namespace
