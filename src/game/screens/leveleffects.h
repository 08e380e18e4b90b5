// What a fight looks and sounds like beyond the rules: particles for shots, ricochets, hits,
// falls and doors, and the sounds of intruders, hits, falls, doors and the level's end. Pure
// presentation: nothing here reads or changes the simulation's state or its rand() stream.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/sound.h"
#include "core/mathtypes.h"

class ParticleEffect;

class LevelEffects
{
public:
    // Builds the fixed particle pools and loads the sounds; needs the GL context and the
    // resource manager, as the level state does.
    LevelEffects();
    ~LevelEffects();
    LevelEffects(const LevelEffects&) = delete;
    LevelEffects& operator=(const LevelEffects&) = delete;

    // A unit fired from muzzle (world point) along the unit vector dir: the muzzle flash.
    void Shot(Vector muzzle, Vector dir);
    // A bullet stopped at a wall or a door at point, flying along dir; normal is the surface's
    // unit normal facing the bullet. Sparks glance off that plane.
    void Ricochet(Vector point, Vector dir, Vector normal);
    // A bullet hit a unit at point while flying along dir.
    void UnitHit(Vector point, Vector dir);
    // A unit fell at its centre; intruders burst red, the squad's units green.
    void UnitDown(Vector center, bool intruder);
    // A door on the tile whose centre is given was broken, or fixed.
    void DoorBroken(Vector center);
    void DoorFixed(Vector center);
    // A door began to open: a puff of dust at its frame.
    void DoorOpened(Vector center, bool horizontal);
    // An intruder stepped out at its centre.
    void IntruderIn(Vector center);
    // The level ended: won or lost.
    void LevelWon();
    void LevelLost();

    // Ages and moves the particles by one step of dt seconds; the level calls it from its
    // update, so effects stand still whenever the level's update does not run.
    void Update(float dt);
    // Draws every pool in world coordinates; the level calls it after its objects.
    void Draw();
    // Removes every particle; called when a level loads.
    void Clear();
    // Living particles in all pools.
    int GetAliveCount() const;

private:
    // One pool with its look: a tint applied over the fades, and a drag per second.
    struct Pool
    {
        std::unique_ptr<ParticleEffect> effect;
        Color tint;
        float drag; // share of the speed kept after one second
    };
    enum
    {
        PoolFlash,
        PoolSparks,
        PoolDebris,
        PoolBurst,
        PoolDust,
        PoolCount
    };

    // A value in [0, 1) from the effects' own generator, so that the game's rand() stream
    // stays untouched.
    float Random();
    // A random value in [lo, hi).
    float Random(float lo, float hi);
    // Spawns one particle in pool with a life of `life` seconds (the pool's fade-out scales).
    void Emit(int pool, Vector position, Vector velocity, float life);
    // Spawns count particles around center, moving outward at speeds in [lo, hi).
    void Burst(int pool, Vector center, int count, float lo, float hi, float life);

    Pool mPools[PoolCount];
    uint32_t mSeed;
    SoundSampleRef mIntruderSound;
    SoundSampleRef mHitSound;
    SoundSampleRef mDownSound;
    SoundSampleRef mBrokenSound;
    SoundSampleRef mFixedSound;
    SoundSampleRef mWonSound;
    SoundSampleRef mLostSound;
};
