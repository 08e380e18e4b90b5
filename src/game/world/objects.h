// The other level objects: the secret the squad guards, medkits, wall cameras and bullets.
#pragma once

#include "game/world/gameobject.h"

// Ends the level when an intruder touches it.
class Secret : public GameObject
{
public:
    // x, y, w, h in tiles.
    Secret(Level* game, int x, int y, int w, int h);
    void Tick() override;
    void Draw() override;
};

// A fixed place where units heal; never used up.
class Medkit : public GameObject
{
public:
    Medkit(Level* game, int x, int y);
    void Draw() override;
};

// Scenery on a wall that sweeps a faint view cone to and fro.
class Camera : public GameObject
{
public:
    // position: the corner of the camera's own tile; mount 1 left, 2 right, 3 below, 4 above.
    Camera(Level* game, Vector position, int mount);
    void Tick() override;
    void Draw() override;

    int mMount;
    Vector mFacing;
    float mSweep; // radians
};

// Flies straight and damages the first unit of the other side it overlaps.
class Bullet : public GameObject
{
public:
    // side 1: fired by an intruder, hits any unit; side 2: fired by the squad, hits intruders.
    Bullet(Level* game, Vector position, Vector direction, int side);
    void Tick() override;
    void Draw() override;
    // The unit normal, facing the bullet, of the surface that stops its next step.
    Vector SurfaceNormal() const;

    int mSide;
    Vector mDirection;
};
