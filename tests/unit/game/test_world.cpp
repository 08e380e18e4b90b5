// World queries: what blocks, the push out of a wall, one-unit moves that slide along walls,
// and line of sight walked tile by tile.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "levelworld.h"

namespace
{
// A bare object of the given size that other objects never collide with.
GameObject* Thing(Level* game, Vector position, Vector size = Vector(10, 10))
{
    GameObject* object = new GameObject(game, position, size);
    game->Spawn(object);
    return object;
}
} // namespace

using WorldTest = LevelWorldTest;

TEST_F(WorldTest, WallsBlockAtTheCentreOnly)
{
    Load({"....", ".#..", "...."});
    GameObject* o = Thing(World(), Vector(0, 0));
    // Centre (5, 5) + position: the body may reach into the wall tile, the centre may not.
    EXPECT_FALSE(mGame->Collides(o, Vector(22, 22), false)) << "centre (27, 27) is floor";
    EXPECT_TRUE(mGame->Collides(o, Vector(27, 27), false)) << "centre (32, 32) is the wall";
    // Outside the image nothing is solid; -32 < x < 0 truncates to column 0.
    EXPECT_FALSE(mGame->Collides(o, Vector(-100, -100), false));
    Load({"#..", "...", "..."});
    o = Thing(World(), Vector(0, 0));
    EXPECT_TRUE(mGame->Collides(o, Vector(-20, 0), false)) << "centre x -15 uses column 0";
}

TEST_F(WorldTest, PushIsAUnitStepAwayFromTheTileCentre)
{
    Load({"...", ".#.", "..."});
    GameObject* o = Thing(World(), Vector(35, 27)); // centre (40, 32): in the wall tile
    EXPECT_TRUE(mGame->Collides(o, o->mPosition, true));
    // From the tile centre (48, 48) toward the object's centre: (-8, -16), normalised.
    EXPECT_FLOAT_EQ(o->mPosition.x, 35 - 8 / sqrtf(8 * 8 + 16 * 16));
    EXPECT_FLOAT_EQ(o->mPosition.y, 27 - 16 / sqrtf(8 * 8 + 16 * 16));
    // Exactly on the tile centre there is no direction to push in.
    GameObject* centred = Thing(World(), Vector(43, 43)); // centre (48, 48)
    EXPECT_TRUE(mGame->Collides(centred, centred->mPosition, true));
    EXPECT_EQ(centred->mPosition, Vector(43, 43));
}

TEST_F(WorldTest, MoveSlidesAlongWallsAndStopsInCorners)
{
    Load({"#####", "#...#", "#...#", "#####"});
    GameObject* o = Thing(World(), Vector(40, 40));
    // Diagonally up-left into the corner: slides, then stops with its centre at the wall line.
    mGame->MoveObject(o, o->mPosition, Vector(0, 0));
    EXPECT_NEAR(o->mPosition.x + 5, 32, 1.0f);
    EXPECT_NEAR(o->mPosition.y + 5, 32, 1.0f);
    EXPECT_EQ(o->mDesiredPosition, o->mPosition) << "the last accepted position";

    // Along the top wall: once the centre is at the wall line the y part is refused and the
    // x part slides on.
    GameObject* s = Thing(World(), Vector(50, 28)); // centre (55, 33)
    mGame->MoveObject(s, s->mPosition, Vector(60, 20));
    EXPECT_GE(s->mPosition.y + 5, 32);
    EXPECT_LT(s->mPosition.y + 5, 33);
    EXPECT_GT(s->mPosition.x, 58);

    // A free move travels exactly the distance asked, in one-unit steps.
    GameObject* f = Thing(World(), Vector(40, 40));
    mGame->MoveObject(f, f->mPosition, Vector(43, 44));
    EXPECT_NEAR(f->mPosition.x, 43, 1e-4f);
    EXPECT_NEAR(f->mPosition.y, 44, 1e-4f);
}

TEST_F(WorldTest, NoMoveWhenAlreadyThereOrStuck)
{
    Load({"...", ".#.", "..."});
    GameObject* stuck = Thing(World(), Vector(35, 27));
    Vector before = stuck->mPosition;
    mGame->MoveObject(stuck, before, before); // from == to: not even pushed
    EXPECT_EQ(stuck->mPosition, before);
    mGame->MoveObject(stuck, before, Vector(0, 0)); // pushed instead of moved
    EXPECT_NE(stuck->mPosition, before);
    EXPECT_LT((stuck->mPosition - before).GetLength(), 1.0001f);
    EXPECT_EQ(stuck->mDesiredPosition, before) << "the wish is kept while stuck";
}

TEST_F(WorldTest, ClosedDoorsBlockOpenDoorsOnlyByTheirFrame)
{
    Load({"#L#", "...", "..."});
    Door* door = At<Door>(1, 0);
    ASSERT_NE(door, nullptr);
    GameObject* o = Thing(World(), Vector(43, 40)); // centre x 48: the door's middle
    EXPECT_TRUE(mGame->Collides(o, Vector(43, 20), false));
    door->mOpening = 1;
    EXPECT_FALSE(mGame->Collides(o, Vector(43, 20), false)) << "the first step lets movers by";
    EXPECT_TRUE(mGame->Collides(o, Vector(32 + 8 - 5, 20), false)) << "frame";
    struct Case
    {
        float dx;
        bool blocks;
    } cases[] = {{8.99f, true}, {9, false}, {16, false}, {23, false}, {23.01f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(door->Collides(32 + c.dx, 10, 11), c.blocks) << c.dx;
    EXPECT_FALSE(door->Collides(64, 10, 11)) << "dx 32 is outside the tile";
}

TEST_F(WorldTest, LineOfSight)
{
    Load({
        "........",
        "...#.#..",
        "...L.E..",
        "...#.#..",
    });
    Vector a(16, 80), b(240, 80); // along row 2, through the door tile
    EXPECT_FALSE(mGame->CanSee(a, b));
    At<Door>(3, 2)->mOpening = 7;
    EXPECT_FALSE(mGame->CanSee(a, b)) << "door tiles block sight even open";
    EXPECT_TRUE(mGame->CanSee(Vector(150, 80), Vector(250, 80))) << "entry doors do not";
    EXPECT_TRUE(mGame->CanSee(Vector(2, 2), Vector(30, 30))) << "same floor tile";
    EXPECT_FALSE(mGame->CanSee(Vector(100, 40), Vector(120, 60))) << "same wall tile";
    EXPECT_TRUE(mGame->CanSee(Vector(70, 40), Vector(70, 40))) << "a point sees itself";
    EXPECT_FALSE(mGame->CanSee(Vector(16, 16), Vector(112, 48))) << "the end tile is tested";
    EXPECT_TRUE(mGame->CanSee(Vector(-50, -50), Vector(16, 16))) << "outside is open";
    EXPECT_TRUE(mGame->CanSee(Vector(16, 16), Vector(240, 16))) << "along an open row";
}

TEST_F(WorldTest, ThroughACornerTheWalkStepsVerticallyFirst)
{
    // The line from the centre of (0, 0) to the centre of (1, 1) passes exactly through the
    // corner; on a tie the walk goes to (0, 1) first, not to (1, 0).
    Load({".#", ".."});
    EXPECT_TRUE(mGame->CanSee(Vector(16, 16), Vector(48, 48)));
    Load({"..", "#."});
    EXPECT_FALSE(mGame->CanSee(Vector(16, 16), Vector(48, 48)));
}

// Absurd positions (a NaN, +-1e30, +-INT_MAX, infinities) reach the queries only through a
// fault elsewhere, yet they must give an answer without undefined behaviour (the sanitizer
// build reports any signed overflow or out-of-range conversion) and without endless walks.
TEST_F(WorldTest, AbsurdPositionsAreAnsweredSafely)
{
    Load({"#####", "#0..#", "#.E.#", "#####"});
    Playable* unit = At<Playable>(1, 1);
    ASSERT_NE(unit, nullptr);
    const float big = static_cast<float>(INT_MAX);
    const float values[] = {NAN, 1e30f, -1e30f, big, -big, INFINITY, -INFINITY};
    const Vector home = unit->mPosition;
    const Vector centre = unit->GetCenter();
    for (float v : values)
    {
        for (const Vector& p : {Vector(v, 40), Vector(40, v), Vector(v, v)})
        {
            SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
            // Off every map: no wall there (a NaN may meet an object's own test, which answers
            // either way), and no one sees it or from it.
            bool blocked = mGame->Collides(unit, p, false);
            if (!std::isnan(v))
            {
                EXPECT_FALSE(blocked);
            }
            EXPECT_FALSE(mGame->CanSee(centre, p));
            EXPECT_FALSE(mGame->CanSee(p, centre));
            // A move there is refused at once instead of stepping forever.
            mGame->MoveObject(unit, home, p);
            EXPECT_EQ(unit->mPosition, home);
            // No path leads there, and an order there is dropped.
            unit->MoveTo(p);
            EXPECT_TRUE(unit->mActions.empty());
            unit->mPosition = home;
            unit->mDesiredPosition = home;
        }
    }
    // A unit that stands at an absurd place blocks nothing and plans nothing.
    unit->mPosition = Vector(NAN, 1e30f);
    unit->MoveTo(centre);
    EXPECT_TRUE(unit->mActions.empty());
    unit->mDesiredPosition = unit->mPosition;
    Run(3);
}
