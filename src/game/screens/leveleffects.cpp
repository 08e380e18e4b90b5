// The level's particles and extra sounds: fixed pools, an own random generator, and the shapes
// of each effect (flash, ricochet sparks, hit puffs, bursts, door debris and dust).
#include "game/screens/leveleffects.h"

#include <GL/gl.h>
#include <cmath>
#include <memory>
#include <utility>

#include "fx/particleeffect.h"
#include "render/resources.h"

namespace
{
const char* const kParticleTexture = "particle.png";

// Pool sizes are fixed, so that a long fight allocates nothing once the level runs: a spawn
// into a full pool is dropped.
struct PoolLook
{
    int count;
    float pointSize;
    float fadeOut; // seconds before death over which a particle fades
    bool additive; // light (flash, sparks) adds; matter (debris, dust) covers
    Color tint;    // premultiplied
    float drag;    // share of the speed kept after one second
};

const PoolLook kLooks[] = {
    {48, 22.0f, 0.06f, true, Color(1.0f, 0.85f, 0.45f, 1.0f), 0.05f},  // flash
    {256, 6.0f, 0.2f, true, Color(1.0f, 0.65f, 0.2f, 1.0f), 0.15f},    // sparks
    {160, 7.0f, 0.35f, false, Color(0.3f, 0.27f, 0.22f, 1.0f), 0.02f}, // debris
    {192, 9.0f, 0.3f, true, Color(1.0f, 1.0f, 1.0f, 1.0f), 0.03f},     // burst (tinted per side)
    {96, 16.0f, 0.4f, false, Color(0.22f, 0.2f, 0.18f, 0.5f), 0.1f},   // dust
};

Vector Rotate(Vector v, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    return Vector(v.x * c - v.y * s, v.x * s + v.y * c);
}
} // namespace

LevelEffects::LevelEffects() : mSeed(0x9e3779b9u)
{
    static_assert(sizeof(kLooks) / sizeof(kLooks[0]) == PoolCount, "one look per pool");
    for (int i = 0; i < PoolCount; ++i)
    {
        const PoolLook& look = kLooks[i];
        std::unique_ptr<ParticleEffect> e = std::make_unique<ParticleEffect>();
        e->SetParticleCount(look.count);
        e->SetPointSize(look.pointSize);
        e->SetTexture(kParticleTexture);
        e->mBlendSrc = GL_ONE;
        e->mBlendDst = look.additive ? GL_ONE_MINUS_SRC_COLOR : GL_ONE_MINUS_SRC_ALPHA;
        e->mGravity = Vector(0, 0); // seen from above: nothing falls
        e->mMoveParticles = true;
        e->mFadeOut = look.fadeOut;
        e->mLifetime = look.fadeOut;
        e->mEffectTimeLeft = 1e30f; // the pools last as long as the level state
        mPools[i] = Pool{std::move(e), look.tint, look.drag};
    }
    SoundSystem* sound = Resources::I->mSoundSystem;
    mIntruderSound = sound->LoadSample("intruder.wav");
    mHitSound = sound->LoadSample("hit.wav");
    mDownSound = sound->LoadSample("down.wav");
    mBrokenSound = sound->LoadSample("doorbroken.wav");
    mFixedSound = sound->LoadSample("doorfixed.wav");
    mWonSound = sound->LoadSample("won.wav");
    mLostSound = sound->LoadSample("lost.wav");
}

// Here, where the pools' effect type is complete.
LevelEffects::~LevelEffects() = default;

float LevelEffects::Random()
{
    // xorshift32: small, fast and entirely separate from the C library's generator.
    mSeed ^= mSeed << 13;
    mSeed ^= mSeed >> 17;
    mSeed ^= mSeed << 5;
    return static_cast<float>(mSeed >> 8) * (1.0f / 16777216.0f);
}

float LevelEffects::Random(float lo, float hi)
{
    return lo + (hi - lo) * Random();
}

void LevelEffects::Emit(int pool, Vector position, Vector velocity, float life)
{
    ParticleEffect* e = mPools[pool].effect.get();
    VisualParticle* p = e->Spawn(position, velocity);
    if (p == nullptr)
        return;
    p->life = life;
    p->color = mPools[pool].tint;
}

void LevelEffects::Burst(int pool, Vector center, int count, float lo, float hi, float life)
{
    for (int i = 0; i < count; ++i)
    {
        float angle = Random(0.0f, 6.2831853f);
        Vector dir(std::cos(angle), std::sin(angle));
        Emit(pool, center + dir * Random(0.0f, 4.0f), dir * Random(lo, hi),
             life * Random(0.6f, 1.0f));
    }
}

void LevelEffects::Shot(Vector muzzle, Vector dir)
{
    // A bright core just ahead of the barrel and a short fan of embers along the shot.
    Emit(PoolFlash, muzzle, dir * 30.0f, 0.06f);
    Emit(PoolFlash, muzzle + dir * 4.0f, dir * 60.0f, 0.04f);
    for (int i = 0; i < 4; ++i)
    {
        Vector v = Rotate(dir, Random(-0.35f, 0.35f)) * Random(180.0f, 320.0f);
        Emit(PoolSparks, muzzle, v, Random(0.05f, 0.1f));
    }
}

void LevelEffects::Ricochet(Vector point, Vector dir, Vector normal)
{
    // The incoming direction mirrored in the surface's plane, spread about it, and mostly
    // away from the surface: sparks glance off the wall.
    Vector reflected = dir - normal * (2.0f * (dir.x * normal.x + dir.y * normal.y));
    for (int i = 0; i < 9; ++i)
    {
        Vector v = Rotate(reflected, Random(-0.6f, 0.6f));
        if (v.x * normal.x + v.y * normal.y < 0.1f)
            v = v + normal * 0.5f;
        Emit(PoolSparks, point, v * Random(120.0f, 300.0f), Random(0.12f, 0.3f));
    }
    Emit(PoolFlash, point, Vector(0, 0), 0.04f);
    Emit(PoolDust, point + normal * 2.0f, normal * 25.0f, 0.35f);
}

void LevelEffects::UnitHit(Vector point, Vector dir)
{
    mHitSound.Play();
    for (int i = 0; i < 5; ++i)
    {
        Vector v = Rotate(dir, Random(-0.7f, 0.7f)) * Random(40.0f, 120.0f);
        Emit(PoolDebris, point, v, Random(0.15f, 0.3f));
    }
}

void LevelEffects::UnitDown(Vector center, bool intruder)
{
    mDownSound.Play();
    Color tint = intruder ? Color(1.0f, 0.25f, 0.2f, 1.0f) : Color(0.35f, 1.0f, 0.4f, 1.0f);
    ParticleEffect* e = mPools[PoolBurst].effect.get();
    for (int i = 0; i < 28; ++i)
    {
        float angle = Random(0.0f, 6.2831853f);
        Vector dir(std::cos(angle), std::sin(angle));
        VisualParticle* p = e->Spawn(center, dir * Random(30.0f, 140.0f));
        if (p == nullptr)
            break;
        p->life = Random(0.25f, 0.5f);
        // The burst pool is white; its colour comes from the side that fell, kept in the
        // particle's gravity scale, which the pool does not use otherwise (no gravity).
        p->particle.mGravityScale = intruder ? 1.0f : 2.0f;
        p->color = tint;
    }
    Burst(PoolDust, center, 6, 10.0f, 40.0f, 0.5f);
}

void LevelEffects::DoorBroken(Vector center)
{
    mBrokenSound.Play();
    Burst(PoolDebris, center, 24, 40.0f, 180.0f, 0.7f);
    Burst(PoolSparks, center, 12, 100.0f, 260.0f, 0.25f);
    Burst(PoolDust, center, 10, 10.0f, 60.0f, 0.8f);
}

void LevelEffects::DoorFixed(Vector center)
{
    mFixedSound.Play();
    Burst(PoolSparks, center, 10, 60.0f, 160.0f, 0.2f);
}

void LevelEffects::DoorOpened(Vector center, bool horizontal)
{
    // Dust shaken from the frame, on both sides of the passage.
    Vector across = horizontal ? Vector(0, 1) : Vector(1, 0);
    for (int side = -1; side <= 1; side += 2)
    {
        for (int i = 0; i < 2; ++i)
        {
            Vector v = across * (side * Random(8.0f, 22.0f)) +
                       Vector(across.y, across.x) * Random(-10.0f, 10.0f);
            Emit(PoolDust, center + across * (side * 10.0f), v, Random(0.3f, 0.5f));
        }
    }
}

void LevelEffects::IntruderIn(Vector center)
{
    mIntruderSound.Play();
    Burst(PoolDust, center, 8, 15.0f, 50.0f, 0.6f);
}

void LevelEffects::LevelWon()
{
    mWonSound.Play();
}

void LevelEffects::LevelLost()
{
    mLostSound.Play();
}

void LevelEffects::Update(float dt)
{
    if (dt <= 0)
        return;
    const Color squad(0.35f, 1.0f, 0.4f, 1.0f), intruders(1.0f, 0.25f, 0.2f, 1.0f);
    for (int i = 0; i < PoolCount; ++i)
    {
        Pool& pool = mPools[i];
        pool.effect->Update(dt);
        float keep = std::pow(pool.drag, dt);
        for (VisualParticle& p : pool.effect->mAliveParticles)
        {
            p.particle.mVelocity *= keep;
            Color tint = pool.tint;
            if (i == PoolBurst)
                tint = p.particle.mGravityScale > 1.5f ? squad : intruders;
            // The fades leave a grey level in the colour; the tint gives it its hue.
            p.color = Color(p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b,
                            p.color.a * tint.a);
        }
    }
}

void LevelEffects::Draw()
{
    for (Pool& pool : mPools)
        pool.effect->Draw();
}

void LevelEffects::Clear()
{
    for (Pool& pool : mPools)
        pool.effect->DestroyParticles();
}

int LevelEffects::GetAliveCount() const
{
    int n = 0;
    for (const Pool& pool : mPools)
        n += pool.effect->mAliveCount;
    return n;
}
