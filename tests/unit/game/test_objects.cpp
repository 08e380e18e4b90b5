// Secrets, bullets and cameras: the touch circle, who a bullet hits, walls and doors that
// stop it, and the camera's sweep.
#include <gtest/gtest.h>

#include <cmath>

#include "core/platform.h"
#include "levelworld.h"

using ObjectTest = LevelWorldTest;

// The offset cases tell the shifted circle from one around the tile's middle at (16, 16). A centre
// at x = -20 is 36 from that middle and would touch, but it is 46 from (26, 26) and does not. The
// limit is exclusive: 62.9 is 36.9 away and touches, 63 is exactly 37 away and does not.
TEST_F(ObjectTest, SecretTouchCircleIsWiderAndShifted)
{
    Load({"X...", "....", "...."});
    Secret* secret = All<Secret>()[0];
    // Radius 26 around (26, 26); an intruder of width 22 touches below 37 from there.
    struct Case
    {
        Vector center;
        bool touches;
    } cases[] = {{{52, 26}, true}, {{-20, 26}, false}, {{62.9f, 26}, true}, {{63, 26}, false}};
    for (const Case& c : cases)
    {
        Intruder* intruder = AddIntruder(0, 0);
        // mPosition is the upper left corner, so half the width of 22 is taken off to place the
        // centre.
        intruder->mPosition = c.center - Vector(11, 11);
        mGame->mStatus = StatusPlaying;
        secret->Tick();
        EXPECT_EQ(mGame->mStatus, c.touches ? StatusFailed : StatusPlaying) << c.center.x;
        EXPECT_EQ(secret->mSize, Vector(32, 32)) << "the size is restored";
        // Intruders from earlier cases stay in the world, so this one is moved out of reach before
        // the next case.
        intruder->mPosition = Vector(1000, 1000);
    }
}

TEST_F(ObjectTest, OnlyIntrudersTouchTheSecret)
{
    Load({"X0.."});
    Playable* unit = All<Playable>()[0];
    // This corner is about 22.6 from (26, 26), inside the circle, so only the kind of unit keeps
    // the game going.
    unit->mPosition = Vector(10, 10);
    All<Secret>()[0]->Tick();
    EXPECT_EQ(mGame->mStatus, StatusPlaying);
}

// The two X tiles load as one secret 64 wide. The extra 32 of width adds 16 to both the radius and
// the centre's x, 26 to 42, while y stays 26. With the intruder's 11 the limit becomes 53.
TEST_F(ObjectTest, WideSecretRadiusFollowsItsWidth)
{
    Load({"XX..", "....", "...."});
    Secret* secret = All<Secret>()[0];
    EXPECT_EQ(secret->mSize, Vector(64, 32));
    // Radius 42 around (42, 26): an intruder centre 52.9 away touches, 53 does not.
    Intruder* intruder = AddIntruder(0, 0);
    intruder->mPosition = Vector(42 + 52.9f - 11, 26 - 11);
    secret->Tick();
    EXPECT_EQ(mGame->mStatus, StatusFailed);
    mGame->mStatus = StatusPlaying;
    intruder->mPosition = Vector(42 + 53 - 11, 26 - 11);
    secret->Tick();
    EXPECT_EQ(mGame->mStatus, StatusPlaying);
}

TEST_F(ObjectTest, BulletSidesAndFirstHitOnly)
{
    Load({"..........", "..........", ".........."});
    Playable* squad = new Playable(World(), Vector(100, 30), 0);
    mGame->Spawn(squad);
    Intruder* first = AddIntruder(0, 0);
    Intruder* second = AddIntruder(0, 0);
    // Both intruders stand on the same spot, so the bullet overlaps both and must still take 5
    // health from just one.
    first->mPosition = second->mPosition = Vector(150, 30);

    // Side 2 passes the squad's own unit and hits the first intruder only.
    Bullet* own = new Bullet(World(), Vector(110, 40), Vector(1, 0), 2);
    mGame->Spawn(own);
    own->Tick();
    EXPECT_FALSE(own->mRemoved);
    EXPECT_EQ(squad->mHealth, 100);
    own->mPosition = Vector(160, 40);
    own->Tick();
    EXPECT_TRUE(own->mRemoved);
    EXPECT_EQ(first->mHealth, 95);
    EXPECT_EQ(second->mHealth, 100);
    // Calling Tick directly, without a world update in between, keeps the flagged bullet alive for
    // this check.
    own->Tick();
    EXPECT_EQ(first->mHealth, 95) << "a removed bullet does nothing";

    // Side 1 hits any unit, intruders included.
    Bullet* theirs = new Bullet(World(), Vector(160, 40), Vector(-1, 0), 1);
    mGame->Spawn(theirs);
    theirs->Tick();
    EXPECT_EQ(first->mHealth, 90);
    Bullet* atSquad = new Bullet(World(), Vector(110, 40), Vector(-1, 0), 1);
    mGame->Spawn(atSquad);
    atSquad->Tick();
    EXPECT_EQ(squad->mHealth, 95);
}

TEST_F(ObjectTest, BulletFliesThreeUnitsATickUntilAWall)
{
    Load({"......#", "......."});
    Bullet* bullet = new Bullet(World(), Vector(100, 10), Vector(1, 0), 2);
    mGame->Spawn(bullet);
    Run(1);
    EXPECT_EQ(bullet->mPosition, Vector(103, 10));
    // From 103 the bullet needs exactly 30 more steps of 3 to reach 193, just inside the wall tile
    // that starts at x = 192. One tick fewer would leave it at 190, still flying.
    Run(30);
    // Flagged on the tick whose next position lies in the wall, and destroyed in that update.
    EXPECT_TRUE(All<Bullet>().empty());
    EXPECT_TRUE(mGame->mDeadObjects.empty()) << "bullets are destroyed, not parked";
}

TEST_F(ObjectTest, BulletPassesAnOpenDoorsMiddleAndStopsAtAClosedOne)
{
    Load({"#.#", "#L#", "#.#", "#.#"});
    Door* door = At<Door>(1, 1);
    // It starts 46 below the door's lower edge at y = 64 and gets there in 16 ticks, so 20 are
    // enough to be stopped.
    Bullet* bullet = new Bullet(World(), Vector(47, 110), Vector(0, -1), 2);
    mGame->Spawn(bullet);
    Run(20);
    EXPECT_TRUE(All<Bullet>().empty()) << "a closed door stops it";
    door->mOpening = 7;
    door->mLocked = false;
    bullet = new Bullet(World(), Vector(47, 110), Vector(0, -1), 2);
    mGame->Spawn(bullet);
    // The opener stands on the door's tile, right in the bullet's way, but a side 2 bullet passes
    // the squad's units.
    Playable* opener = new Playable(World(), Vector(37, 37), 3);
    mGame->Spawn(opener);
    // Thirty ticks carry the bullet 90 up, from y = 110 to 20, beyond the door's upper edge at 32.
    Run(30);
    ASSERT_EQ(All<Bullet>().size(), 1u) << "through the open middle";
    EXPECT_LT(All<Bullet>()[0]->mPosition.y, 32);
}

TEST_F(ObjectTest, CameraSweepComesFromTheClock)
{
    Load({"#^.."});
    Camera* camera = All<Camera>()[0];
    camera->Tick();
    // The clock is read again after the tick. The sine changes by at most 1/6 a second, so 0.01
    // allows about 0.06 s between the two readings.
    EXPECT_NEAR(camera->mSweep, sin(Platform::GetSeconds() / 6), 0.01);
    EXPECT_GE(camera->mSweep, -1);
    EXPECT_LE(camera->mSweep, 1);
}

TEST_F(ObjectTest, MedkitNeverBlocksOrChanges)
{
    Load({"+..."});
    Medkit* medkit = All<Medkit>()[0];
    // Asks at the middle of the medkit's own tile, where a solid object would surely block.
    EXPECT_FALSE(medkit->Collides(16, 16, 11));
    EXPECT_EQ(medkit->mSize, Vector(32, 32));
}
