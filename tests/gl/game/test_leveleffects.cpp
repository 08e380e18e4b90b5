// The level's particles: a shot shows a muzzle flash at the barrel, a bullet stopped
// by a wall throws sparks on its own side of the wall's plane, a level load leaves no effect,
// and the effects never touch the C library's random stream.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/screens/leveleffects.h"
#include "levelstate.h"
#include "render/glstate.h"
#include "render/matrix.h"

namespace
{
// A unit of the squad (0) in a room; the tests add an intruder in plain sight to its right.
const std::vector<std::string> kRange = {
    "##########", "#........#", "#.0......#", "#........#", "##########",
};

// Window pixels that are lit warm (flash, sparks): bright red, less blue.
int WarmPixels(int x, int y, int w, int h)
{
    int n = 0;
    for (const vktest::Pixel& p : vktest::ReadRegion(x, y, w, h))
        if (p.r > 120 && p.g > 60 && p.b + 50 < p.r)
            n++;
    return n;
}

class LevelEffectsTest : public LevelStateTest
{
protected:
    // The level's particle pass as the level draws it: in world units shifted by (32, 64).
    // (Only the pass: under the leak checker, a whole level frame with particles makes the
    // checker's own thread tracer crash in this test process, though not in the program.)
    void Frame()
    {
        vktest::ClearWindow();
        gl_PushProjection();
        Matrix::translate(gl_projection, 32, 64, 0);
        mGame->mEffects->Draw();
        gl_PopProjection();
        glFinish();
    }
};
} // namespace

TEST_F(LevelEffectsTest, AShotDrawsAFlashAtTheMuzzle)
{
    Load(kRange);
    Playable* unit = At<Playable>(2, 2);
    Intruder* intruder = AddIntruder(7, 2);
    ASSERT_TRUE(unit && intruder);
    // Around the muzzle, 20 units right of the unit's centre, in window pixels.
    Vector muzzle = unit->GetCenter() + Vector(20, 0) + Vector(32, 64);
    int mx = static_cast<int>(muzzle.x) - 16, my = static_cast<int>(muzzle.y) - 16;

    Frame();
    int before = WarmPixels(mx, my, 32, 32);
    unit->ClearActions();
    unit->mActions.push_back(new InteractAction(intruder, InteractAttack));
    intruder->ClearActions();
    bool fired = false;
    for (int tick = 0; tick < 40 && !fired; tick++)
    {
        size_t bullets = mGame->mSpawnQueue.size();
        unit->Tick();
        fired = mGame->mSpawnQueue.size() > bullets;
    }
    ASSERT_TRUE(fired);
    ASSERT_GT(mGame->mEffects->GetAliveCount(), 0);
    Frame();
    int after = WarmPixels(mx, my, 32, 32);
    EXPECT_GT(after, before + 10) << "no muzzle flash drawn after the shot";

    // The flash fades within a few ticks and is gone after a tenth of a second.
    for (int i = 0; i < 12; i++)
        mGame->mEffects->Update(1.0f / 60);
    Frame();
    EXPECT_LT(WarmPixels(mx, my, 32, 32), before + (after - before) / 4);
}

TEST_F(LevelEffectsTest, SparksFromAWallStayOnTheBulletsSide)
{
    Load(kRange);
    // A squad bullet flying right along row 3 toward the wall at column 9 (x = 288).
    Bullet* bullet = new Bullet(World(), Vector(250, 48), Vector(1, 0), 2);
    mGame->Spawn(bullet);
    int ticks = 0;
    while (!bullet->mRemoved && ticks < 100)
    {
        bullet->Tick();
        if (!bullet->mRemoved)
            bullet->mPosition = bullet->mDesiredPosition;
        ticks++;
    }
    ASSERT_TRUE(bullet->mRemoved);
    EXPECT_EQ(bullet->SurfaceNormal(), Vector(-1, 0));
    for (int i = 0; i < 3; i++)
        mGame->mEffects->Update(1.0f / 60);
    Frame();
    // The wall's face is at window x = 288 + 32; sparks lie left of it, none deep inside.
    int wallX = 288 + 32;
    int roomSide = WarmPixels(wallX - 40, 64 + 20, 40, 56);
    int inWall = WarmPixels(wallX + 4, 64 + 20, 28, 56);
    EXPECT_GT(roomSide, 3);
    EXPECT_EQ(inWall, 0);
}

TEST_F(LevelEffectsTest, NormalsFollowTheSurfaceTheBulletMeets)
{
    Load(kRange);
    struct Case
    {
        Vector position, direction, normal;
    } cases[] = {
        {Vector(33, 40), Vector(-1, 0), Vector(1, 0)},      // west wall
        {Vector(100, 33), Vector(0, -1), Vector(0, 1)},     // north wall
        {Vector(100, 124), Vector(0.2f, 1), Vector(0, -1)}, // south wall, at a slant
        {Vector(285, 60), Vector(1, 0.1f), Vector(-1, 0)},  // east wall, at a slant
    };
    for (const Case& c : cases)
    {
        Bullet bullet(World(), c.position, c.direction, 2);
        bullet.mDesiredPosition = bullet.mPosition + c.direction * 3;
        EXPECT_EQ(bullet.SurfaceNormal(), c.normal) << c.position.x << "," << c.position.y;
    }
}

TEST_F(LevelEffectsTest, ALevelLoadLeavesNoEffect)
{
    Load(kRange);
    mGame->mEffects->Shot(Vector(100, 50), Vector(1, 0));
    mGame->mEffects->DoorBroken(Vector(100, 50));
    mGame->mEffects->UnitDown(Vector(100, 50), true);
    EXPECT_GT(mGame->mEffects->GetAliveCount(), 0);
    mGame->LoadLevel(1);
    EXPECT_EQ(mGame->mEffects->GetAliveCount(), 0);
}

TEST_F(LevelEffectsTest, PoolsAreFixedAndEffectsLeaveTheRandomStreamAlone)
{
    Load(kRange);
    srand(11);
    rand();
    int expected = rand();
    srand(11);
    rand();
    // Far more than the pools hold: the extra spawns are dropped, and none of it draws from
    // rand().
    for (int i = 0; i < 400; i++)
    {
        mGame->mEffects->Shot(Vector(100, 50), Vector(1, 0));
        mGame->mEffects->Ricochet(Vector(100, 50), Vector(1, 0), Vector(-1, 0));
        mGame->mEffects->UnitDown(Vector(100, 50), i % 2 == 0);
        mGame->mEffects->DoorOpened(Vector(100, 50), true);
    }
    mGame->mEffects->Update(1.0f / 60);
    EXPECT_EQ(rand(), expected);
    EXPECT_LE(mGame->mEffects->GetAliveCount(), 48 + 256 + 160 + 192 + 96);
}

TEST_F(LevelEffectsTest, EffectsHoldStillWhileThePauseHoldsTheLevel)
{
    Load(kRange);
    mGame->mEffects->Ricochet(Vector(100, 50), Vector(1, 0), Vector(-1, 0));
    int alive = mGame->mEffects->GetAliveCount();
    ASSERT_GT(alive, 0);
    mGame->mPaused = true;
    Run(60);
    EXPECT_EQ(mGame->mEffects->GetAliveCount(), alive);
    mGame->mPaused = false;
    Run(60); // a second of updates outlives every spark
    EXPECT_EQ(mGame->mEffects->GetAliveCount(), 0);
}
