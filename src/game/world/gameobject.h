// The base of everything that lives on the level map, and the overlap test between two objects.
#pragma once

#include "core/mathtypes.h"

class GameState;

class GameObject
{
public:
    // Starts where it wants to be: mDesiredPosition = position, no velocity, not removed.
    GameObject(GameState* game, Vector position, Vector size);
    virtual ~GameObject();

    // Draws the object in world units; the default is a white circle of the object's radius.
    virtual void Draw();
    // One update's decisions; called by GameState::Update for every live object in list order.
    virtual void Tick();
    // Whether this object blocks a mover whose centre would be at (x, y); default false.
    virtual bool Collides(float x, float y, float radius);

    Vector GetCenter() const { return mPosition + mSize / 2; }
    float GetRadius() const { return mSize.x / 2; }

    Vector mPosition;        // top-left corner in world units
    Vector mDesiredPosition; // where the move phase carries the object
    Vector mVelocity;        // steering vector; only units use it
    Vector mSize;
    GameState* mGame; // not owned: the level that owns this object
    bool mRemoved;    // taken out of play by the next removal pass
};

// True when the centres lie closer than the sum of the radii (strictly).
bool Overlaps(const GameObject* a, const GameObject* b);
