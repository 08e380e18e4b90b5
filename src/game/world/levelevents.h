// What happens in the level that is seen or heard but changes nothing in it: the world reports
// these moments, and the level screen shows and plays them.
#pragma once

#include "core/mathtypes.h"

class LevelEvents
{
public:
    virtual ~LevelEvents() = default;

    // A unit fired from muzzle (world point) along the unit vector dir.
    virtual void Shot(Vector muzzle, Vector dir) = 0;
    // A bullet stopped at a wall or a door at point, flying along dir; normal is the surface's
    // unit normal facing the bullet.
    virtual void Ricochet(Vector point, Vector dir, Vector normal) = 0;
    // A bullet hit a unit at point while flying along dir.
    virtual void UnitHit(Vector point, Vector dir) = 0;
    // A unit fell at its centre.
    virtual void UnitDown(Vector center, bool intruder) = 0;
    // A door on the tile whose centre is given was broken, or fixed.
    virtual void DoorBroken(Vector center) = 0;
    virtual void DoorFixed(Vector center) = 0;
    // A door began to open.
    virtual void DoorOpened(Vector center, bool horizontal) = 0;
    // An intruder stepped out at its centre.
    virtual void IntruderIn(Vector center) = 0;
    // The level ended in this update: won or lost.
    virtual void LevelWon() = 0;
    virtual void LevelLost() = 0;
};

// Reports to nobody: the world's own default, for the level checker, tests and benchmarks.
class SilentLevelEvents final : public LevelEvents
{
public:
    void Shot(Vector, Vector) override {}
    void Ricochet(Vector, Vector, Vector) override {}
    void UnitHit(Vector, Vector) override {}
    void UnitDown(Vector, bool) override {}
    void DoorBroken(Vector) override {}
    void DoorFixed(Vector) override {}
    void DoorOpened(Vector, bool) override {}
    void IntruderIn(Vector) override {}
    void LevelWon() override {}
    void LevelLost() override {}
};
