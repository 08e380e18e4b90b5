// The base of everything that lives on the level map, and the overlap test between two objects.
#pragma once

#include "core/mathtypes.h"

class Level;

class GameObject
{
public:
    // Starts where it wants to be: mDesiredPosition = position, no velocity, not removed.
    GameObject(Level* game, Vector position, Vector size);
    virtual ~GameObject();

    // Hands the object to its level's view, which draws it in world units (the default: a white
    // circle of the object's radius); draws nothing when the level has no view.
    virtual void Draw();
    // One update's decisions; called by Level::Update for every live object in list order.
    virtual void Tick();
    // Whether this object blocks a mover whose centre would be at (x, y); default false.
    virtual bool Collides(float x, float y, float radius);

    Vector GetCenter() const { return mPosition + mSize / 2; }
    float GetRadius() const { return mSize.x / 2; }

    Vector mPosition;        // top-left corner in world units
    Vector mDesiredPosition; // where the move phase carries the object
    Vector mVelocity;        // steering vector; only units use it
    Vector mSize;
    Level* mGame;  // not owned: the level that owns this object
    bool mRemoved; // taken out of play by the next removal pass
};

// How many objects this process has destroyed so far; the level's kind index compares it to
// tell whether the objects at the addresses it holds are still the ones it sorted.
unsigned long gameobject_CountDestroyed();

// True when the centres lie closer than the sum of the radii (strictly).
bool Overlaps(const GameObject* a, const GameObject* b);
