// The faster forms of the level's scans against their straightforward forms, on many random
// levels and populations: the lists of units, intruders and doors against class tests on every
// live object, Collides and MoveObject asking only what can block against asking every object, the
// path search given only the doors against scanning every object per door tile, and the tick
// scans of bullets, doors, secrets, unit separation and intruders' hunting against the same
// scans over the whole live list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "levelworld.h"
#include "pathsearch_reference.h"
#include "pathsearchfixture.h"

namespace
{
// Classes made elsewhere than the game: the kind lists must find them through their bases.
class Scout : public Playable
{
public:
    using Playable::Playable;
};
class Raider : public Intruder
{
public:
    using Intruder::Intruder;
};
class Hatch : public Door
{
public:
    using Door::Door;
};
// A blocking object that is no door: the index must ask it too.
class Crate : public GameObject
{
public:
    // The fixed size of 20 by 20 matches the box that Collides tests; change both together.
    Crate(Level* game, Vector position) : GameObject(game, position, Vector(20, 20)) {}
    bool Collides(float x, float y, float) override
    {
        // The box is half open: the left and top edges block, a point exactly 20 further on does
        // not. The mover's radius is ignored.
        return x >= mPosition.x && x < mPosition.x + 20 && y >= mPosition.y && y < mPosition.y + 20;
    }
};

// The straightforward forms, as the level had them before its kind index.
template <class T> std::vector<T*> ReferenceFilter(const std::vector<GameObject*>& objects)
{
    // dynamic_cast also accepts derived classes, so a Scout counts as a Playable. The result keeps
    // the order of the live list, and it is a copy, so callers may spawn objects while they walk
    // it.
    std::vector<T*> found;
    for (GameObject* object : objects)
        if (T* t = dynamic_cast<T*>(object))
            found.push_back(t);
    return found;
}

bool ReferenceCollides(Level* game, GameObject* object, Vector position, bool push)
{
    // The probe is the centre the object would have at the given position, not the centre it has
    // now.
    Vector q = position + object->mSize / 2;
    // The cast cuts toward zero, so a centre x between -32 and 0 falls in column 0, just as one
    // between 0 and 32 does.
    int tx = static_cast<int>(q.x / 32);
    int ty = static_cast<int>(q.y / 32);
    bool blocked = false;
    float radius = object->mSize.x / 2;
    for (GameObject* other : game->mObjects)
    {
        // An object never blocks itself, which lets a live door or crate serve as the mover.
        if (other != object && other->Collides(q.x, q.y, radius))
        {
            blocked = true;
            break;
        }
    }
    if (!blocked && Solid(game->Clr(tx, ty)))
        blocked = true;
    if (blocked && push)
    {
        // The push is one unit long, from the centre of the probed tile toward the object's
        // present centre. With the centre at (60, 48) in tile (1, 1), whose centre is (48, 48),
        // the object moves by (1, 0). On the tile centre itself the direction is zero and the
        // object stays.
        Vector tileCenter(32.0f * tx + 16, 32.0f * ty + 16);
        Vector center = object->mPosition + object->mSize / 2;
        object->mPosition += (center - tileCenter).GetNormalizedOrZero();
    }
    return blocked;
}

void ReferenceMoveObject(Level* game, GameObject* object, Vector from, Vector to)
{
    // The equality test comes first, so a move to the same place does not even push. From a
    // blocked start the object gets the push instead of the move.
    if (from == to || ReferenceCollides(game, object, from, true))
        return;
    Vector d = to - from;
    float remaining = d.GetLength();
    Vector dir = d.GetNormalized();
    Vector p = from;
    while (remaining > 0)
    {
        // A distance of 2.5 is walked as 1, 1 and 0.5, so the last step does not overshoot.
        float step = remaining > 1 ? 1 : remaining;
        p = p + dir * step;
        if (ReferenceCollides(game, object, p, false))
        {
            // A refused step is tried again without its x part, then without its y part. If both
            // fail, the object keeps the last accepted position. Taking x away and adding it back
            // can change the last bit of a float, so the order of these operations counts for the
            // bitwise comparison.
            p.x -= step * dir.x;
            if (ReferenceCollides(game, object, p, false))
            {
                p.x += step * dir.x;
                p.y -= step * dir.y;
                if (ReferenceCollides(game, object, p, false))
                    return;
            }
        }
        object->mPosition = p;
        object->mDesiredPosition = p;
        // The whole step is used up even when one part of it was refused, so sliding along a wall
        // shortens the remaining way and the loop ends.
        remaining -= step;
    }
}

// The unit a bullet hits: the first unit in list order that is its target and that it overlaps.
Playable* ReferenceBulletVictim(Level* game, Bullet* bullet)
{
    for (GameObject* object : game->mObjects)
    {
        Playable* unit = dynamic_cast<Playable*>(object);
        if (unit == nullptr)
            continue;
        bool intruder = dynamic_cast<Intruder*>(object) != nullptr;
        // Side 1 hits every unit, side 2 only intruders, and side 3 has no target at all.
        bool target = intruder ? (bullet->mSide == 2 || bullet->mSide == 1) : bullet->mSide == 1;
        // Returning at the first match makes list order decide when a bullet overlaps several
        // units.
        if (target && Overlaps(object, bullet))
            return unit;
    }
    return nullptr;
}

// The desired positions after one unit's separation shoves, in list order.
void ReferenceSeparation(Level* game, Playable* self)
{
    for (GameObject* object : game->mObjects)
    {
        Playable* other = dynamic_cast<Playable*>(object);
        if (other == nullptr || other == self)
            continue;
        // The distance runs from this unit's desired position to the other's actual one. The
        // desired position changes with each shove, so later units are measured from the shoved
        // place and list order affects the result.
        Vector d = self->mDesiredPosition - other->mPosition;
        float distance = d.GetLength();
        if (distance < 13.0f)
        {
            // Each of the two takes half of what is missing to 13.5. At a distance of 9.5 that is
            // 4 * 0.5 = 2 units each, in opposite directions. Units on the very same spot have no
            // direction and are not shoved.
            Vector push = d.GetNormalizedOrZero() * (13.5f - distance) * 0.5f;
            other->mDesiredPosition -= push;
            self->mDesiredPosition += push;
        }
    }
}

// Keeps the conditional choices of a population readable: every branch is a GameObject*.
GameObject* Obj(GameObject* object)
{
    return object;
}

bool SameBits(float a, float b)
{
    // Comparing bytes is stricter than ==: 0.0 and -0.0 differ, while a NaN equals a NaN with the
    // same bits. It shows whether the faster form does the same float arithmetic, not just
    // something close.
    return memcmp(&a, &b, sizeof(float)) == 0;
}
bool SameBits(Vector a, Vector b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}
std::string Text(Vector v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}
} // namespace

class WorldEquivalence : public LevelWorldTest
{
protected:
    float Uniform(float lo, float hi)
    {
        return std::uniform_real_distribution<float>(lo, hi)(mRandom);
    }
    // Both ends can be drawn, so callers that pick an index pass the size minus 1.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRandom); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(mRandom) < p; }

    // A random walled map: rooms of floor with wall blocks, door tiles in walls (the level
    // loader puts a door on each one it can orient) and entry doors.
    std::vector<std::string> RandomRows(int w, int h)
    {
        std::vector<std::string> rows(h, std::string(w, '.'));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                // Both chances apply to a border tile: 0.7 + 0.3 * 0.15 makes it a wall in about
                // 75 of 100 cases, against 15 for an inner tile. The gaps in the border let the
                // queries meet the open edge of the map.
                if ((border && Chance(0.7)) || Chance(0.15))
                    rows[y][x] = '#';
            }
        // A 24 by 16 map gets 384 / 12 = 32 draws. They may hit the same tile twice or replace
        // floor, so this is an upper limit on the door tiles.
        for (int i = 0; i < w * h / 12; i++)
            rows[Int(0, h - 1)][Int(0, w - 1)] = Chance(0.85) ? 'L' : 'E';
        if (Chance(0.5))
            rows[Int(0, h - 1)][Int(0, w - 1)] = 'X';
        return rows;
    }

    // Gives the doors the loader made random states, and adds doors the loader never makes:
    // off their tile corner, two on one tile, one of a class derived here.
    void ShuffleDoors()
    {
        for (Door* door : ReferenceFilter<Door>(mGame->mObjects))
        {
            door->mLocked = Chance(0.6);
            door->mBroken = Chance(0.2);
            // Half the doors are shut at 0. The others are at some stage of opening, where movers
            // pass the middle but not the frame.
            door->mOpening = Chance(0.5) ? 0 : Int(1, 7);
        }
        int w = mGame->mImage->width, h = mGame->mImage->height;
        for (int i = 0; i < 3; i++)
        {
            int x = Int(0, w - 1), y = Int(0, h - 1);
            Door* extra = Chance(0.5) ? new Door(World(), x, y, Int(1, 2))
                                      : new Hatch(World(), x, y, Int(1, 2));
            // Half a unit is enough to take the door off its tile corner, so looking it up by tile
            // alone would no longer do.
            if (Chance(0.3))
                extra->mPosition.x += 0.5f;
            extra->mLocked = Chance(0.7);
            extra->mBroken = Chance(0.2);
            extra->mOpening = Int(0, 7);
            mGame->Spawn(extra);
        }
    }

    // Units, intruders, bullets, medkits, cameras and secrets scattered over the map.
    void Populate(int count)
    {
        float w = 32.0f * mGame->mImage->width, h = 32.0f * mGame->mImage->height;
        for (int i = 0; i < count; i++)
        {
            // Starting at -20 puts some objects partly or wholly outside the top and left edges.
            Vector p(Uniform(-20, w), Uniform(-20, h));
            GameObject* o = nullptr;
            // Ten equal draws: two each for Playable and Intruder, one each for Scout, Raider,
            // Bullet, Medkit, Crate and Camera.
            switch (Int(0, 9))
            {
            case 0:
            case 1:
                o = new Playable(World(), p, Int(0, 2));
                break;
            case 2:
                o = new Scout(World(), p, Int(0, 1));
                break;
            case 3:
            case 4:
                o = new Intruder(World(), p, 2);
                break;
            case 5:
                o = new Raider(World(), p, Int(0, 2));
                break;
            case 6:
            {
                Vector dir(Uniform(-1, 1), Uniform(-1, 1));
                o = new Bullet(World(), p, dir.GetNormalizedOrZero(), Int(1, 3));
                break;
            }
            case 7:
                o = new Medkit(World(), Int(0, 5), Int(0, 5));
                break;
            case 8:
                o = new Crate(World(), p);
                break;
            default:
                o = new Camera(World(), p, Int(1, 4));
                break;
            }
            mGame->Spawn(o);
        }
    }

    void RandomLevel(int units)
    {
        // The order matters: the doors and the population are placed by the size of the loaded
        // map, and the doors made by the loader must exist before their states are shuffled.
        Load(RandomRows(Int(6, 24), Int(5, 16)));
        ShuffleDoors();
        Populate(units);
    }

    // Runs f outside any kind index and inside one: the level must answer alike both ways.
    template <class F> void BothWays(F f)
    {
        // f runs twice on one level, so it must put back whatever it changes and must not add or
        // remove live objects, which the index forbids. Random draws inside f go on from the first
        // run and differ in the second. A failed ASSERT leaves only that run of f.
        f();
        Level::IndexScope index(World());
        f();
    }

    // The fixed seed makes a failure repeatable. Each test gets a fresh fixture and so starts from
    // the same seed; adding or moving a draw changes every level that follows in that test.
    std::mt19937 mRandom{20240611u};
};

TEST_F(WorldEquivalence, KindListsAreTheClassTestsOfTheLiveList)
{
    for (int level = 0; level < 20; level++)
    {
        // Zero is a possible count, so a level with nothing but its doors and loaded objects is
        // covered too.
        RandomLevel(Int(0, 60));
        BothWays(
            [this]
            {
                auto same = [](const auto& list, const auto& reference)
                {
                    // Both sides become a vector of the same element type, so the comparison does
                    // not depend on the container the level returns. Order counts as well as
                    // content.
                    return std::vector<typename std::decay_t<decltype(reference)>::value_type>(
                               list.begin(), list.end()) == reference;
                };
                EXPECT_TRUE(same(World()->Units(), ReferenceFilter<Playable>(mGame->mObjects)));
                EXPECT_TRUE(same(World()->Intruders(), ReferenceFilter<Intruder>(mGame->mObjects)));
                EXPECT_TRUE(same(World()->Doors(), ReferenceFilter<Door>(mGame->mObjects)));
            });
    }
}

TEST_F(WorldEquivalence, CollidesAndMoveObjectAskingOnlyWhatCanBlock)
{
    int blocked = 0, total = 0;
    for (int level = 0; level < 25; level++)
    {
        RandomLevel(Int(0, 40));
        float w = 32.0f * mGame->mImage->width, h = 32.0f * mGame->mImage->height;
        // One index serves all 400 probes of a level. That is allowed because the loop moves
        // objects but never changes the live list.
        Level::IndexScope index(World());
        for (int i = 0; i < 400; i++)
        {
            // The mover is a live object (skipped by its own query) or a bare one.
            GameObject* mover =
                !mGame->mObjects.empty() && Chance(0.5)
                    ? mGame->mObjects[Int(0, static_cast<int>(mGame->mObjects.size()) - 1)]
                    : nullptr;
            // It lives on the stack and is not spawned, so it never enters the live list and no
            // query can meet it.
            GameObject bare(World(), Vector(0, 0), Vector(22, 22));
            if (mover == nullptr)
                mover = &bare;
            Vector start = mover->mPosition;
            // With the bare mover's half size of 11 added, centres range from -29 to 19 past the
            // far edge, so probes fall off the map on every side.
            Vector probe(Uniform(-40, w + 8), Uniform(-40, h + 8));
            bool push = Chance(0.5);

            // Both forms start from the same position, because a push changes mPosition and would
            // carry over into the second call.
            mover->mPosition = probe;
            bool expected = ReferenceCollides(World(), mover, probe, push);
            Vector expectedPosition = mover->mPosition;
            mover->mPosition = probe;
            bool actual = mGame->Collides(mover, probe, push);
            ASSERT_EQ(actual, expected) << "probe " << Text(probe) << " level " << level;
            ASSERT_TRUE(SameBits(mover->mPosition, expectedPosition));
            blocked += actual ? 1 : 0;
            total++;

            // A move of up to five units in any direction, with all its slides.
            Vector to = probe + Vector(Uniform(-5, 5), Uniform(-5, 5));
            // The move may start inside a wall or door, which exercises the push at the start of
            // MoveObject as well as the walk.
            mover->mPosition = mover->mDesiredPosition = probe;
            ReferenceMoveObject(World(), mover, probe, to);
            Vector expectedEnd = mover->mPosition, expectedDesired = mover->mDesiredPosition;
            mover->mPosition = mover->mDesiredPosition = probe;
            mGame->MoveObject(mover, probe, to);
            ASSERT_TRUE(SameBits(mover->mPosition, expectedEnd)) << Text(probe) << Text(to);
            ASSERT_TRUE(SameBits(mover->mDesiredPosition, expectedDesired));
            // The mover may be a door or crate that the index holds. It has to be back in its
            // place before another mover's query asks it.
            mover->mPosition = mover->mDesiredPosition = start;
        }
    }
    // Of 25 * 400 = 10000 probes, more than 500 and fewer than 9500 must be blocked. Without these
    // limits the forms could agree on levels that test next to nothing.
    EXPECT_GT(blocked, total / 20);
    EXPECT_LT(blocked, total - total / 20);
}

TEST_F(WorldEquivalence, PathSearchesGivenOnlyTheDoors)
{
    int found = 0, recorded = 0, total = 0;
    for (int level = 0; level < 40; level++)
    {
        RandomLevel(Int(0, 30));
        int w = mGame->mImage->width, h = mGame->mImage->height;
        // Spawned before BothWays, since the live list may not change while the index is up.
        Intruder* searcher = new Intruder(World(), Vector(0, 0), 2);
        mGame->Spawn(searcher);
        BothWays(
            [&]
            {
                for (int i = 0; i < 15; i++)
                {
                    IVec start(Int(0, w - 1), Int(0, h - 1));
                    // One goal in ten lies off the map on both axes, where both searches must
                    // still agree.
                    IVec goal = Chance(0.1) ? IVec(-1, h) : IVec(Int(0, w - 1), Int(0, h - 1));
                    std::deque<Door*> expectedDoors;
                    std::vector<IVec> expected = vktest::ReferenceFindPath(
                        mGame->mImage, mGame->mObjects, start, goal, &expectedDoors);
                    // Emptied so that the comparison sees the doors of this search alone and none
                    // left from the last one.
                    searcher->mBlockingDoors.clear();
                    ASSERT_EQ(searcher->CalculateAttackPath(start, goal), expected);
                    ASSERT_EQ(searcher->mBlockingDoors, expectedDoors);
                    // The plain path must be the same as the attack path, and so must the search
                    // below that is given every live object instead of the doors and records none.
                    ASSERT_EQ(searcher->CalculatePath(start, goal), expected);
                    ASSERT_EQ(
                        vktest::FindPath(mGame->mImage, mGame->mObjects, start, goal, nullptr),
                        expected);
                    found += expected.empty() ? 0 : 1;
                    recorded += expectedDoors.empty() ? 0 : 1;
                    total++;
                }
            });
    }
    // 40 levels, two runs and 15 searches make 1200: more than 240 must find a path, at least one
    // must fail, and more than 60 must record a door.
    EXPECT_GT(found, total / 5);
    EXPECT_LT(found, total);
    EXPECT_GT(recorded, total / 20) << "locked doors must stop some searches";
}

TEST_F(WorldEquivalence, BulletsHitTheUnitTheWholeListScanFinds)
{
    int hits = 0, total = 0;
    for (int round = 0; round < 60; round++)
    {
        // A crowd on a small open map, so that bullets overlap several units at once.
        Load({"..........", "..........", "..........", ".........."});
        for (int i = 0; i < Int(5, 25); i++)
        {
            Vector p(Uniform(0, 120), Uniform(0, 80));
            GameObject* o = Chance(0.3)   ? Obj(new Intruder(World(), p, 2))
                            : Chance(0.2) ? Obj(new Raider(World(), p, 1))
                            : Chance(0.2) ? Obj(new Scout(World(), p, 0))
                            : Chance(0.6) ? Obj(new Playable(World(), p, Int(0, 2)))
                                          : Obj(new Medkit(World(), 1, 1));
            mGame->Spawn(o);
        }
        std::vector<Bullet*> bullets;
        for (int i = 0; i < 30; i++)
        {
            Vector p(Uniform(5, 135), Uniform(5, 95));
            bullets.push_back(new Bullet(World(), p, Vector(1, 0), Int(1, 3)));
            mGame->Spawn(bullets.back());
        }
        BothWays(
            [&]
            {
                for (Bullet* bullet : bullets)
                {
                    // Worked out before the tick, from the same state the bullet is about to see.
                    Playable* victim = ReferenceBulletVictim(World(), bullet);
                    int health = victim != nullptr ? victim->mHealth : 0;
                    // The run without the index may have marked the bullet already, and the marks
                    // checked below must come from this tick.
                    bullet->mRemoved = false;
                    Vector desired = bullet->mDesiredPosition;
                    bullet->Tick();
                    if (victim != nullptr)
                    {
                        // A hit costs 5 health and stops at 0. The old value is then put back, so
                        // every bullet meets units in full health and the loop at the end can tell
                        // whether some other unit was hit.
                        ASSERT_EQ(victim->mHealth, std::max(0, health - 5));
                        ASSERT_TRUE(bullet->mRemoved);
                        victim->mHealth = health;
                        hits++;
                    }
                    else
                    {
                        // With no unit to hit, the bullet must go exactly when its desired
                        // position after the tick is blocked.
                        ASSERT_EQ(
                            bullet->mRemoved,
                            ReferenceCollides(World(), bullet, bullet->mDesiredPosition, false));
                    }
                    bullet->mDesiredPosition = desired;
                    total++;
                }
                for (Playable* unit : ReferenceFilter<Playable>(mGame->mObjects))
                    ASSERT_EQ(unit->mHealth, 100) << "only the expected victim was hit";
            });
    }
    // The total is 60 * 2 * 30 = 3600 ticks, of which more than 360 and fewer than 3240 must be
    // hits.
    EXPECT_GT(hits, total / 10);
    EXPECT_LT(hits, total - total / 10);
}

TEST_F(WorldEquivalence, DoorsOpenForTheUnitsTheWholeListScanFinds)
{
    int opened = 0, total = 0;
    for (int round = 0; round < 60; round++)
    {
        Load({"#####", "#.L.#", "#####"});
        Door* door = At<Door>(2, 1);
        ASSERT_NE(door, nullptr);
        door->mLocked = Chance(0.4);
        door->mBroken = Chance(0.2);
        for (int i = 0; i < Int(0, 6); i++)
        {
            // Taking off (11, 11) centres a 22 by 22 body on the door. Offsets of up to 30 on each
            // axis then put units on both sides of the limit of 24.
            Vector p =
                door->GetCenter() - Vector(11, 11) + Vector(Uniform(-30, 30), Uniform(-30, 30));
            GameObject* o = Chance(0.3)   ? Obj(new Intruder(World(), p, 2))
                            : Chance(0.3) ? Obj(new Bullet(World(), p, Vector(1, 0), 1))
                                          : Obj(new Scout(World(), p, 0));
            mGame->Spawn(o);
        }
        bool near = false;
        for (Playable* unit : ReferenceFilter<Playable>(mGame->mObjects))
            near = near || (door->GetCenter() - unit->GetCenter()).GetLength() < 24;
        // A broken door opens even when it is locked or nobody is near; a sound one needs to be
        // unlocked and have a unit close by. Bullets are no units and do not count.
        bool open = door->mBroken || (!door->mLocked && near);
        BothWays(
            [&]
            {
                // Starting from 3, away from the ends, one tick shows its direction: 4 when
                // opening, 2 when closing. Setting it again gives the second run the same start.
                door->mOpening = 3;
                door->Tick();
                ASSERT_EQ(door->mOpening, open ? 4 : 2);
                opened += open ? 1 : 0;
                total++;
            });
    }
    EXPECT_GT(opened, total / 10);
    EXPECT_LT(opened, total - total / 10);
}

TEST_F(WorldEquivalence, SecretsSeeTheIntrudersTheWholeListScanFinds)
{
    int touched = 0, total = 0;
    for (int round = 0; round < 80; round++)
    {
        Load({"......", ".XX...", ".XX...", "......"});
        Secret* secret = At<Secret>(1, 1);
        ASSERT_NE(secret, nullptr);
        for (int i = 0; i < Int(0, 4); i++)
        {
            Vector p(Uniform(-40, 140), Uniform(-40, 120));
            GameObject* o =
                Chance(0.5) ? Obj(new Raider(World(), p, 2)) : Obj(new Playable(World(), p, 0));
            mGame->Spawn(o);
        }
        // The secret is enlarged only while the expected answer is worked out, and shrunk again
        // before its own Tick runs.
        secret->mSize += Vector(20, 20);
        bool expected = false;
        for (Intruder* intruder : ReferenceFilter<Intruder>(mGame->mObjects))
            expected = expected || Overlaps(secret, intruder);
        secret->mSize -= Vector(20, 20);
        BothWays(
            [&]
            {
                // A touch in the first run leaves the level failed, so the status is reset for the
                // second.
                mGame->mStatus = StatusPlaying;
                secret->Tick();
                ASSERT_EQ(mGame->mStatus, expected ? StatusFailed : StatusPlaying);
                touched += expected ? 1 : 0;
                total++;
            });
    }
    EXPECT_GT(touched, total / 10);
    EXPECT_LT(touched, total - total / 10);
}

TEST_F(WorldEquivalence, UnitsShoveTheUnitsTheWholeListScanFinds)
{
    int shoved = 0, total = 0;
    for (int round = 0; round < 40; round++)
    {
        Load({"........", "........", "........", "........"});
        for (int i = 0; i < Int(2, 30); i++)
        {
            // The area is only 50 by 40, so many pairs stand closer than the 13 units at which
            // shoving begins.
            Vector p(Uniform(40, 90), Uniform(30, 70));
            GameObject* o = Chance(0.3)   ? Obj(new Intruder(World(), p, 2))
                            : Chance(0.2) ? Obj(new Medkit(World(), 2, 1))
                                          : Obj(new Scout(World(), p, Int(0, 1)));
            mGame->Spawn(o);
        }
        std::vector<Playable*> units = ReferenceFilter<Playable>(mGame->mObjects);
        BothWays(
            [&]
            {
                for (Playable* self : units)
                {
                    if (dynamic_cast<Intruder*>(self) != nullptr)
                        continue; // an intruder's own decisions would start walks here
                    std::vector<Vector> before;
                    // The desired positions are saved, the reference shoves are applied and noted,
                    // and the saved ones are put back, so the real tick starts from the same
                    // state. All units are kept, as a shove moves both sides.
                    for (Playable* u : units)
                        before.push_back(u->mDesiredPosition);
                    ReferenceSeparation(World(), self);
                    std::vector<Vector> expected;
                    for (size_t i = 0; i < units.size(); i++)
                    {
                        expected.push_back(units[i]->mDesiredPosition);
                        units[i]->mDesiredPosition = before[i];
                    }
                    self->Tick(); // idle and unselected: separation is all that moves anybody
                    for (size_t i = 0; i < units.size(); i++)
                    {
                        ASSERT_TRUE(SameBits(units[i]->mDesiredPosition, expected[i]));
                        shoved += SameBits(before[i], expected[i]) ? 0 : 1;
                        units[i]->mDesiredPosition = before[i];
                    }
                    total++;
                }
            });
    }
    // One tick can shove several units, so shoved may exceed total and only a lower limit makes
    // sense.
    EXPECT_GT(shoved, total / 4);
}

TEST_F(WorldEquivalence, IntrudersGoForTheUnitTheWholeListScanFinds)
{
    int attacks = 0, total = 0;
    for (int round = 0; round < 50; round++)
    {
        // The wall in column 4 hides part of the map from the hunter, while the top and bottom
        // rows stay open, so some units are seen and others are not.
        Load({"..........", "....#.....", "....#.....", "....#.....", ".........."});
        Intruder* hunter = AddIntruder(1, 2);
        for (int i = 0; i < Int(0, 8); i++)
        {
            Vector p(Uniform(0, 300), Uniform(0, 140));
            int type = Int(0, 3);
            GameObject* o = Chance(0.3)   ? Obj(new Raider(World(), p, type))
                            : Chance(0.2) ? Obj(new Medkit(World(), 8, 0))
                                          : Obj(new Scout(World(), p, type));
            mGame->Spawn(o);
        }
        Playable* expected = nullptr;
        for (GameObject* object : mGame->mObjects)
        {
            Playable* unit = dynamic_cast<Playable*>(object);
            // Only types 0 and 1 are prey, Raiders of those types included. The first visible one
            // in list order wins, not the nearest.
            if (unit != nullptr && (unit->mType == 0 || unit->mType == 1) &&
                mGame->CanSee(hunter->GetCenter(), unit->GetCenter()))
            {
                expected = unit;
                break;
            }
        }
        BothWays(
            [&]
            {
                // Without its old actions and with the scan timer at 0, the hunter has to choose
                // anew in this very tick, in both runs.
                hunter->ClearActions();
                hunter->mScanTimer = 0;
                hunter->Tick();
                GameObject* target = nullptr;
                // The kind is checked first because the static_cast is valid only for an
                // InteractAction. With any other last action the target stays null, which is right
                // when no prey is visible.
                if (!hunter->mActions.empty() && hunter->mActions.back()->mKind == ActionInteract)
                    target = static_cast<InteractAction*>(hunter->mActions.back())->mTarget;
                ASSERT_EQ(target, expected);
                attacks += expected != nullptr ? 1 : 0;
                total++;
            });
    }
    EXPECT_GT(attacks, total / 5);
    EXPECT_LT(attacks, total);
}

using WorldEquivalenceDeathTest = WorldEquivalence;

// Where every blocker is one of the game's own doors on a tile of its own, as the loader
// makes them, the index asks only the door of the probe's tile; the answers must be those of
// asking every object, anywhere on or off the map, for NaN points, and after doors moved,
// were replaced or were destroyed between updates.
TEST_F(WorldEquivalence, CollidesAskingTheDoorOfTheTileAlone)
{
    int blocked = 0, total = 0;
    for (int level = 0; level < 25; level++)
    {
        Load(RandomRows(Int(6, 39), Int(5, 22)));
        for (Door* door : ReferenceFilter<Door>(mGame->mObjects))
        {
            door->mLocked = Chance(0.6);
            door->mBroken = Chance(0.2);
            door->mOpening = Chance(0.5) ? 0 : Int(1, 7);
        }
        float w = 32.0f * mGame->mImage->width, h = 32.0f * mGame->mImage->height;
        for (int i = Int(0, 20); i > 0; i--)
            mGame->Spawn(Chance(0.5)
                             ? new Playable(World(), Vector(Uniform(0, w), Uniform(0, h)), 0)
                             : new Intruder(World(), Vector(Uniform(0, w), Uniform(0, h)), 2));
        // The changes add up over the rounds: round 3 still has the door that round 1 moved and
        // the one that round 2 shifted, unless it replaces them.
        for (int round = 0; round < 4; round++)
        {
            // Between index scopes, as between updates: a door moved off its tile or onto
            // another, a door destroyed and another made.
            std::vector<Door*> doors = ReferenceFilter<Door>(mGame->mObjects);
            if (round == 1 && !doors.empty())
                doors[0]->mPosition = Vector(32.0f * Int(0, mGame->mImage->width - 1),
                                             32.0f * Int(0, mGame->mImage->height - 1));
            // Seven units down takes the door off its tile corner, so it reaches into the tile
            // below.
            if (round == 2 && !doors.empty())
                doors.back()->mPosition.y += 7.0f;
            if (round == 3 && !doors.empty())
            {
                // The slot is found and the corner copied before the delete. The new door, one
                // column to the right, takes the same slot, so the list keeps its length and holds
                // no dead pointer.
                auto at = std::find(mGame->mObjects.begin(), mGame->mObjects.end(), doors[0]);
                Vector corner = doors[0]->mPosition;
                delete doors[0];
                *at = new Door(World(), static_cast<int>(corner.x / 32) + 1,
                               static_cast<int>(corner.y / 32), 1);
            }
            // A new scope for each round, after the changes, so that the index is built from the
            // doors as they now stand.
            Level::IndexScope index(World());
            for (int i = 0; i < 300; i++)
            {
                GameObject bare(World(), Vector(0, 0), Vector(22, 22));
                GameObject* mover =
                    Chance(0.3) && !mGame->mObjects.empty()
                        ? mGame->mObjects[Int(0, static_cast<int>(mGame->mObjects.size()) - 1)]
                        : &bare;
                Vector start = mover->mPosition;
                Vector probe(Uniform(-40, w + 8), Uniform(-40, h + 8));
                // Six of the 300 probes, at i = 0, 50 and so on up to 250, get a NaN for x and
                // keep an ordinary y.
                if (i % 50 == 0)
                    probe.x = std::nanf("");
                mover->mPosition = probe;
                bool expected = ReferenceCollides(World(), mover, probe, false);
                bool actual = mGame->Collides(mover, probe, false);
                // Put back before the check and the next probe, as the mover may be a door the
                // index holds.
                mover->mPosition = start;
                ASSERT_EQ(actual, expected)
                    << "probe " << Text(probe) << " level " << level << " round " << round;
                blocked += actual ? 1 : 0;
                total++;
            }
        }
    }
    EXPECT_GT(blocked, total / 20);
    EXPECT_LT(blocked, total - total / 20);
}

// The index holds only while the live list stands still; a change under it is a broken
// invariant, reported when the scope ends, and scopes cannot be stacked.
TEST_F(WorldEquivalenceDeathTest, ChangingTheLiveListUnderTheIndexIsReported)
{
    // This style runs the test binary again for each death check instead of going on from a bare
    // fork, which suits a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Load({"....", "...."});
    // Spawn itself goes through; the assertion fires when the block ends and the scope is
    // destroyed. It all happens in a child process, so this test's own level is unchanged. The
    // pattern leaves the line number open.
    EXPECT_DEATH(
        {
            Level::IndexScope index(World());
            mGame->Spawn(new Medkit(World(), 1, 1));
        },
        "Assertion 'mObjects changed while the kind index was up' failed at "
        "src/game/level_queries:[0-9]+");
    // Here the second scope must fail while the first is still up.
    EXPECT_DEATH(
        {
            Level::IndexScope outer(World());
            Level::IndexScope inner(World());
        },
        "Assertion 'kind index scopes do not nest' failed");
}
