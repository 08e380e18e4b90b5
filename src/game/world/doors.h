// Doors that open for nearby units and can be locked, broken and fixed, and the entry doors
// that never open and let intruders in.
#pragma once

#include "game/world/gameobject.h"

enum
{
    OrientationHorizontal = 1, // in a wall running left-right; units pass vertically
    OrientationVertical = 2,   // in a wall running up-down; units pass horizontally
};

class Door : public GameObject
{
public:
    // A door on tile (x, y), locked and closed.
    Door(Level* game, int x, int y, int orientation);

    void Draw() override;
    // Opens one step per tick while unlocked (or broken) with a unit within 24 of its centre,
    // closes one step per tick otherwise.
    void Tick() override;
    // A closed door fills its tile; an open one blocks only its two frame parts.
    bool Collides(float x, float y, float radius) override;

    void Break() { mBroken = true; }
    void Fix() { mBroken = false; }
    void TryLock() { mLocked = true; }
    void TryUnlock() { mLocked = false; }
    bool IsLocked() const { return mLocked; }
    bool IsBroken() const { return mBroken; }

    int mOrientation;
    int mOpening; // 0 closed .. 7 fully open
    bool mLocked;
    bool mBroken;
};

class EntryDoor : public Door
{
public:
    EntryDoor(Level* game, int x, int y, int orientation);

    void Draw() override;
    // Stays locked and releases an intruder above it every 600 ticks.
    void Tick() override;
    // Fills its tile whatever its opening.
    bool Collides(float x, float y, float radius) override;

    float mSpawnTimer; // seconds of tick time since the last intruder
};
