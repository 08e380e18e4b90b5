// Point-particle physics: particles that move, fall under gravity and bounce off planes or
// any surface their owner describes.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "core/mathtypes.h"

// A point mass; a plain record that its owner (usually a particle effect's pool slot) holds.
struct Particle
{
    Vector mPrevPosition; // position before the last Update
    Vector mPosition;
    Vector mVelocity;  // world units per second
    Vector mHitNormal; // unit normal of the surface of the last hit; zero until a hit
    float mGravityScale;
    float mRestitution; // share of the speed into a surface that a bounce gives back
    float mFriction;    // share of the speed along a surface that a bounce takes away
    bool mCollided;     // set by the collision step at a hit; only the owner clears it

    Particle();
    // At (x, y); mPrevPosition stays (0, 0) until the first Update.
    Particle(float x, float y);

    // Adds to the velocity; for an owner giving a kick.
    void ApplyVelocity(Vector v) { mVelocity += v; }
    void ApplyVelocity(float x, float y) { mVelocity += Vector(x, y); }
    // Remembers the position, then moves by velocity * dt; called by ParticleSystem::Update.
    void Update(float dt);
};

// Whether the container holds an element equal to the value, scanning from the start.
template <typename Container, typename Value>
bool contains(const Container& container, const Value& value)
{
    return std::find(container.begin(), container.end(), value) != container.end();
}

// A solid side of a straight line: the free side is where normal . x >= offset, and a
// particle that crosses from the free side into the solid one is bounced back.
struct CollisionPlane
{
    Vector normal; // unit length, pointing into the free side
    float offset;  // normal . (any point on the line)
};

// The owner's own collision test, asked after the planes for each particle that moved. It sees
// the move from mPrevPosition to mPosition; on a hit it may correct mPosition (typically to the
// contact point), stores the surface's unit normal (pointing away from the surface) and
// returns true. It must leave the particle's velocity and flags alone (the system bounces it)
// and must not add or remove particles of the system.
using ParticleCollider = std::function<bool(Particle& particle, Vector* hitNormal)>;

// Integrates a set of particles under gravity, with collisions against planes and an optional
// collider. Whoever calls Add keeps the particle alive until it is removed.
class ParticleSystem
{
public:
    ParticleSystem();
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    Vector GetGravity() const { return mGravity; }
    int GetParticleCount() const { return static_cast<int>(mParticles.size()); }
    // The i-th particle in array order (0 <= i < GetParticleCount()).
    Particle* GetParticle(int i) const { return mParticles[i]; }

    // Takes part in later Updates; adding a particle that is already here is a broken invariant.
    void Add(Particle* particle);
    // Add for each element in order.
    void Add(std::vector<Particle*>& list);
    // Stops simulating the particle; the last one takes its place, so the order changes.
    // Removing a particle that is not here is a broken invariant.
    void Remove(Particle* particle);
    // Remove for each element in order.
    void Remove(std::vector<Particle*>& list);

    // One step for every particle: move, collide, then gravity (so gravity shows in the
    // position from the next step on). Called by the owner once per frame with dt > 0.
    void Update(float dt);
    // The collision step for one particle that has just moved: tests its move against every
    // plane in order, then against the collider; each hit sets mHitNormal and mCollided and
    // bounces the particle. A particle that hit nothing is left unchanged.
    void UpdateCollision(Particle* particle, float dt);
    // Changes the velocity for a hit on a surface with the unit normal: the part along the
    // normal is scaled by -(1 - a), the part along the surface by 1 - b.
    void Bounce(Particle* particle, Vector hitNormal, float a, float b);

    // Adds a solid half-plane bounded by the line through point, with normal pointing to the
    // free side (normalised here; a zero normal is a broken invariant). A floor at y = Y in
    // y-down world coordinates is AddPlane(Vector(0, Y), Vector(0, -1)).
    void AddPlane(Vector point, Vector normal);
    void ClearPlanes() { mPlanes.clear(); }
    int GetPlaneCount() const { return static_cast<int>(mPlanes.size()); }
    // Installs (or with an empty function removes) the owner's own collision test.
    void SetCollider(ParticleCollider collider) { mCollider = std::move(collider); }

private:
    // Sets the hit, then bounces with the particle's own restitution and friction.
    void Hit(Particle* particle, Vector hitNormal);

    std::vector<Particle*> mParticles; // of Particle*, not owned; each at most once
    Vector mGravity;                   // world units per second squared; y down
    std::vector<CollisionPlane> mPlanes;
    ParticleCollider mCollider; // may be empty
};
