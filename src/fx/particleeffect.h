// Pooled visual particle effects: a fixed pool of sprites that spawn, age, fade and move, drawn
// in one call as textured GL points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/mathtypes.h"
#include "fx/particlesystem.h"
#include "render/resources.h"

class ParticleEffect;
class ParticleProgram;

// Something that lives for a while, updated and drawn by its owner each frame until it reports
// that it is destroyed; the owner deletes it then.
class Effect
{
public:
    virtual bool IsDestroyed() = 0;
    virtual void Update(float dt) = 0;
    virtual void Draw() = 0;
    virtual ~Effect() {}
};

// One pool slot.
struct VisualParticle
{
    bool alive : 1;     // the slot holds a living particle
    bool in_system : 1; // its particle is registered with the effect's ParticleSystem
    Particle particle;
    Color color; // drawn with this; set by the fades
    float life;  // seconds left
};

// The vertex sent to GL for one particle.
struct DrawParticle
{
    int16_t x;
    int16_t y;
    int16_t size;
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};
static_assert(sizeof(DrawParticle) == 10, "DrawParticle is sent to GL as 10 packed bytes");
static_assert(offsetof(DrawParticle, size) == 4 && offsetof(DrawParticle, r) == 6,
              "DrawParticle fields must sit at the offsets the vertex pointers use");

// Visits the living slots of an effect in increasing slot order, one mask word at a time.
// Slots spawned or destroyed in a mask word not yet reached are seen as they are then.
class alive_iterator
{
public:
    // The first living slot of the effect, or the end when it has none (or when null).
    explicit alive_iterator(ParticleEffect* effect);

    VisualParticle& operator*() const;
    VisualParticle* operator->() const;
    alive_iterator& operator++()
    {
        find_next();
        return *this;
    }
    // Compares the effects only: meant for the comparison with end().
    bool operator!=(const alive_iterator& other) const { return effect != other.effect; }
    bool done() const { return effect == nullptr; }

    ParticleEffect* effect; // null at the end
    int32_t index;          // current slot
    int32_t wordBase;       // slot of bit 0 of the current mask word
    const uint32_t* nextWord;
    uint32_t bits; // bits of the current word not yet visited

private:
    void find_next();
};

// A fixed-size pool of visual particles (a burst of sparks, a puff of smoke) drawn through the
// shared "ParticleEffect" program. Particles can be handed to a ParticleSystem, which then
// moves them; otherwise the effect applies its own gravity and, if asked, moves them itself.
// The settings without setters are assigned directly by the effect's user.
class ParticleEffect : public Effect
{
public:
    // A pool of 500 with the defaults below; takes the shared program from the resource
    // registry, creating, building and registering it when the registry has none.
    ParticleEffect();
    ~ParticleEffect() override;
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // True once mEffectTimeLeft has run below 0.
    bool IsDestroyed() override;
    // Ages every living particle, frees the dead, fades the rest and, without a system,
    // applies gravity (and moves them when mMoveParticles). Called by the owner each frame.
    void Update(float dt) override;
    // Draws the living particles as point sprites at their positions in the current
    // model-view coordinates. Draws nothing without a texture or a built program.
    void Draw() override;

    // Resizes the pool to n slots (n >= 0). Living particles are destroyed first, so that the
    // new, empty mask agrees with the slots, the count and the next free slot.
    void SetParticleCount(int n);
    // A free slot with the default particle, white, and the current lifetime.
    VisualParticle CreateParticle();
    // The next free slot, or null when the pool is full; the caller must bring it to life.
    VisualParticle* GetFreeParticle();
    // Brings a free slot to life at position with velocity; null (and no change) when full.
    VisualParticle* Spawn(Vector position, Vector velocity);
    // Empties the pool, then spawns all of it in a ring moving outward at speed.
    void SpawnAll(Vector position, float speed);
    // Frees one living slot of this effect.
    void DestroyParticle(VisualParticle* p);
    // Frees every slot.
    void DestroyParticles();

    void SetPointSize(float size) { mPointSize = size; }
    // The sprite drawn for every particle, loaded with clamped edges and linear filtering.
    void SetTexture(const char* name);
    void SetTexture(Texture* texture);
    // Hands the living particles (and later spawns) to s, taking them from the previous
    // system; null takes them back so the effect moves them itself. The system must outlive
    // the effect or be detached first: the effect's destructor takes its particles out of it.
    void SetParticleSystem(ParticleSystem* s);
    // Registers every living particle with the attached system.
    void AttachParticleSystem();
    // Unregisters every living particle from the attached system.
    void DetachParticleSystem();

    // Fills mDrawParticles with the living particles in slot order and returns their number;
    // positions and size are truncated toward zero and clamped to 16 bits, colours to 0..255.
    int FillDrawParticles();
    // Slot number of a slot of this pool.
    int SlotOf(const VisualParticle* p) const;

    // The range of living slots, for range-based loops.
    struct _AliveParticles
    {
        ParticleEffect* effect;
        alive_iterator begin() const { return alive_iterator(effect); }
        alive_iterator end() const { return alive_iterator(nullptr); }
    };

    TexRef mTexture;                              // empty until SetTexture
    std::vector<VisualParticle> mVisualParticles; // the pool, owned
    std::vector<DrawParticle> mDrawParticles;     // as long as the pool
    ParticleSystem* mParticleSystem;              // not owned; null when none is attached
    ParticleProgram* mProgram;                    // shared, registered as "ParticleEffect"
    std::vector<uint32_t> mAliveMask; // (count + 31) / 32 words; bit i % 32 of word i / 32
    int32_t mNextFree;                // next slot to hand out, -1 when none is free
    unsigned int mBlendSrc;           // GL blend factors for drawing
    unsigned int mBlendDst;
    int32_t mParticleCount; // pool size
    int32_t mAliveCount;
    float mPointSize;
    float mEffectTimeLeft; // seconds; finished below 0
    float mLifetime;       // life of each new particle, seconds
    float mFadeIn;         // seconds over which a new particle fades in; 0 for none
    float mFadeOut;        // seconds before death over which it fades out; 0 for none
    Vector mGravity;       // used only while no system is attached
    bool mMoveParticles;   // without a system, Update also moves the particles
    _AliveParticles mAliveParticles;
};
