// Particle effects without a display: the pool and its free-slot search, the alive mask and
// its iterator, ageing and fades, own gravity, the hand-over to a particle system, and the
// vertices prepared for drawing.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <memory>
#include <string>
#include <vector>

#include "fx/particleeffect.h"
#include "fx/particleprogram.h"
#include "render/resources.h"

namespace
{
// Builds the pattern that EXPECT_DEATH searches for in the dying process's error output. The
// expression is escaped so that it matches literally, for example "f(x)" becomes "f\(x\)". The
// pattern stops after the source name and its colon, so whatever the report prints next is left
// open.
std::string Report(const std::string& expression)
{
    std::string escaped;
    for (char c : expression)
    {
        // The doubled backslash in the list is one character, so a backslash in the expression is
        // escaped as well.
        if (std::string("()[]{}.*+?^$|\\").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return "Assertion '" + escaped + "' failed at src/particleeffect:";
}

// Compares with a tolerance because the expected values come from float divisions such as 0.25 /
// 0.4, which need not be exact.
void ExpectColor(const Color& c, float r, float g, float b, float a)
{
    EXPECT_NEAR(c.r, r, 1e-5f);
    EXPECT_NEAR(c.g, g, 1e-5f);
    EXPECT_NEAR(c.b, b, 1e-5f);
    EXPECT_NEAR(c.a, a, 1e-5f);
}

// Collects slots through the effect's own iterator, so the result shows what the alive mask yields
// and in which order, not what the alive flags say.
std::vector<int> AliveSlots(ParticleEffect& e)
{
    std::vector<int> slots;
    for (alive_iterator it = e.mAliveParticles.begin(); it != e.mAliveParticles.end(); ++it)
        slots.push_back(it.index);
    return slots;
}

// Mask, flags and count must tell the same story.
void ExpectConsistent(ParticleEffect& e)
{
    // The word count rounds up: 500 particles need (500 + 31) / 32 = 16 words, and 0 need none.
    // These size checks are ASSERTs because the loop below indexes the arrays. A failure leaves
    // this helper but not the test that called it.
    ASSERT_EQ(e.mAliveMask.size(), static_cast<size_t>((e.mParticleCount + 31) / 32));
    ASSERT_EQ(e.mVisualParticles.size(), static_cast<size_t>(e.mParticleCount));
    ASSERT_EQ(e.mDrawParticles.size(), static_cast<size_t>(e.mParticleCount));
    int alive = 0;
    for (int i = 0; i < e.mParticleCount; i++)
    {
        // Slot i lives in bit i % 32 of word i / 32, so slot 33 is bit 1 of word 1.
        bool bit = (e.mAliveMask[i / 32] >> (i % 32)) & 1u;
        EXPECT_EQ(bit, static_cast<bool>(e.mVisualParticles[i].alive)) << "slot " << i;
        if (e.mVisualParticles[i].alive)
            alive++;
        // Registration follows life: with a system attached, a slot is in it exactly when it is
        // alive. Without one, no slot may claim to be registered.
        if (e.mParticleSystem == nullptr)
        {
            EXPECT_FALSE(e.mVisualParticles[i].in_system) << "slot " << i;
        }
        else
        {
            EXPECT_EQ(static_cast<bool>(e.mVisualParticles[i].in_system),
                      static_cast<bool>(e.mVisualParticles[i].alive))
                << "slot " << i;
        }
    }
    EXPECT_EQ(alive, e.mAliveCount);
    // -1 means that no slot is free. Any other value has to name a dead slot inside the pool,
    // since Spawn hands that slot out next. An empty pool also has -1, and there 0 alive equals 0
    // slots.
    if (e.mNextFree != -1)
    {
        ASSERT_LT(e.mNextFree, e.mParticleCount);
        EXPECT_FALSE(e.mVisualParticles[e.mNextFree].alive);
    }
    else
    {
        EXPECT_EQ(alive, e.mParticleCount);
    }
}
} // namespace

// A resource manager with an (unbuilt) program registered, so that effects need no GL.
class ParticleEffectTest : public ::testing::Test
{
protected:
    // The manager has to exist first, because the program is registered through Resources::I. An
    // effect constructed in a test then picks the program up by its registered name.
    void SetUp() override
    {
        mResources.reset(new Resources());
        mProgram.reset(new ParticleProgram("shaders/particle.vert", "shaders/particle.frag"));
        Resources::I->RegisterProgram("ParticleEffect", mProgram.get());
    }

    // The fixture keeps ownership of both objects; the manager is handed a bare pointer to the
    // program.
    std::unique_ptr<Resources> mResources;
    std::unique_ptr<ParticleProgram> mProgram;
};

TEST_F(ParticleEffectTest, StartsWithAPoolOf500AndTheRegisteredProgram)
{
    ParticleEffect e;
    EXPECT_EQ(e.mProgram, mProgram.get());
    EXPECT_EQ(e.mParticleCount, 500);
    EXPECT_EQ(e.mVisualParticles.size(), 500u);
    // 500 slots take 15 full words and 20 bits of a sixteenth.
    EXPECT_EQ(e.mAliveMask.size(), 16u);
    EXPECT_EQ(e.mAliveCount, 0);
    EXPECT_EQ(e.mNextFree, 0);
    EXPECT_EQ(e.mParticleSystem, nullptr);
    EXPECT_EQ(*e.mTexture, nullptr);
    EXPECT_EQ(e.mBlendSrc, static_cast<unsigned>(GL_ONE));
    EXPECT_EQ(e.mBlendDst, static_cast<unsigned>(GL_ONE_MINUS_SRC_COLOR));
    EXPECT_FLOAT_EQ(e.mPointSize, 32);
    EXPECT_FLOAT_EQ(e.mLifetime, -1);
    EXPECT_FLOAT_EQ(e.mGravity.y, 313.92f);
    EXPECT_FALSE(e.mMoveParticles);
    EXPECT_FALSE(e.IsDestroyed());
    // The last slot is inspected to show that the initial values reach the end of the pool.
    const VisualParticle& slot = e.mVisualParticles[499];
    EXPECT_FALSE(slot.alive);
    EXPECT_FALSE(slot.in_system);
    EXPECT_FLOAT_EQ(slot.particle.mRestitution, 0.2f);
    ExpectColor(slot.color, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ(slot.life, -1);
    EXPECT_TRUE(AliveSlots(e).empty());
}

// With a single slot, each spawn or death switches the pool between full and empty, so mNextFree
// has to move between 0 and -1 every time.
TEST_F(ParticleEffectTest, APoolOfOneFillsThenFreesItsSlotWhenTheParticleDies)
{
    ParticleEffect e;
    e.SetParticleCount(1);
    e.mLifetime = 1.0f;
    VisualParticle* p = e.Spawn(Vector(5, 6), Vector(1, 2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(e.mNextFree, -1);
    // A full pool refuses with null and leaves the living particle and the count as they were.
    EXPECT_EQ(e.Spawn(Vector(0, 0), Vector(0, 0)), nullptr);
    EXPECT_EQ(e.mAliveCount, 1);
    ExpectConsistent(e);

    e.Update(0.5f);
    EXPECT_EQ(e.mNextFree, -1);
    // 1.0 - 0.5 - 0.6 is below zero, so the particle dies here and its slot becomes the next free
    // one.
    e.Update(0.6f);
    EXPECT_EQ(e.mAliveCount, 0);
    EXPECT_EQ(e.mNextFree, 0);
    ExpectConsistent(e);
    EXPECT_NE(e.Spawn(Vector(0, 0), Vector(0, 0)), nullptr);
}

TEST_F(ParticleEffectTest, SpawnSetsTheParticleAndItsMaskBit)
{
    ParticleEffect e;
    e.mLifetime = 3.0f;
    e.Spawn(Vector(0, 0), Vector(0, 0));
    VisualParticle* p = e.Spawn(Vector(7, -8), Vector(3, 4));
    // The first spawn took slot 0 and moved the search on, so the second lands in slot 1. Together
    // they set bits 0 and 1, which makes the mask word 3.
    ASSERT_EQ(p, &e.mVisualParticles[1]);
    EXPECT_TRUE(p->alive);
    EXPECT_EQ(p->particle.mPosition, Vector(7, -8));
    // The previous position starts equal to the new one, so a fresh particle has no movement
    // behind it.
    EXPECT_EQ(p->particle.mPrevPosition, Vector(7, -8));
    EXPECT_EQ(p->particle.mVelocity, Vector(3, 4));
    EXPECT_FLOAT_EQ(p->life, 3.0f);
    EXPECT_EQ(e.mAliveMask[0], 3u);
    EXPECT_EQ(e.mAliveCount, 2);
    EXPECT_EQ(e.mNextFree, 2);
}

// The default lifetime is -1, so a new particle is already below zero when it is first aged. Forty
// of them reach into a second mask word, so the freeing has to carry on past the first 32 slots.
TEST_F(ParticleEffectTest, WithTheDefaultLifetimeEverySpawnDiesInTheNextUpdate)
{
    ParticleEffect e;
    for (int i = 0; i < 40; i++)
        ASSERT_NE(e.Spawn(Vector(i, 0), Vector(0, 0)), nullptr);
    EXPECT_EQ(e.mAliveCount, 40);
    e.Update(0.016f);
    EXPECT_EQ(e.mAliveCount, 0);
    EXPECT_TRUE(AliveSlots(e).empty());
    EXPECT_TRUE(e.IsDestroyed()); // the default effect time of 0 has run out too
    ExpectConsistent(e);
    // Freed particles are parked far away.
    EXPECT_GT(e.mVisualParticles[0].particle.mPosition.x, 1e38f);
}

// The steps 0.75, 0.25 and 0.125 are exact in binary, so the time left really reaches 0 after the
// second update and the strict comparison is what gets tested.
TEST_F(ParticleEffectTest, TheEffectEndsWhenItsTimeRunsBelowZero)
{
    ParticleEffect e;
    e.mEffectTimeLeft = 1.0f;
    e.Update(0.75f);
    EXPECT_FALSE(e.IsDestroyed());
    e.Update(0.25f); // exactly 0: not yet
    EXPECT_FALSE(e.IsDestroyed());
    e.Update(0.125f);
    EXPECT_TRUE(e.IsDestroyed());
}

// The factor is the smaller of age / fadeIn and time left / fadeOut, capped at 1, and a fade of 0
// has no effect. In the last case the age gives 0.75 / 0.8 = 0.9375 and the time left gives 0.25 /
// 0.4 = 0.625, so 0.625 applies.
TEST_F(ParticleEffectTest, FadesScaleTheColourByTheSmallerOfFadeInAndFadeOut)
{
    struct Case
    {
        float lifetime, fadeIn, fadeOut, elapsed;
        bool premultiplied;
        float k;
    };
    const Case cases[] = {
        {2.0f, 0.5f, 0.0f, 0.25f, false, 0.5f},   // half-way through the fade-in
        {2.0f, 0.5f, 0.0f, 0.25f, true, 0.5f},    // the same under premultiplied blending
        {2.0f, 0.5f, 0.0f, 1.00f, false, 1.0f},   // fade-in done
        {2.0f, 0.0f, 1.0f, 1.75f, false, 0.25f},  // a quarter second left of a 1 s fade-out
        {2.0f, 0.0f, 0.0f, 0.50f, true, 1.0f},    // no fades
        {1.0f, 0.8f, 0.8f, 0.50f, false, 0.625f}, // both: fade-in 0.625, fade-out 0.625
        {1.0f, 0.8f, 0.4f, 0.75f, true, 0.625f},  // fade-out wins: 0.25 / 0.4
    };
    for (const Case& c : cases)
    {
        ParticleEffect e;
        e.mLifetime = c.lifetime;
        e.mFadeIn = c.fadeIn;
        e.mFadeOut = c.fadeOut;
        // The destination blend factor is what tells the effect that its colours are
        // premultiplied. The default factor, GL_ONE_MINUS_SRC_COLOR, covers the other cases.
        if (c.premultiplied)
            e.mBlendDst = GL_ONE_MINUS_SRC_ALPHA;
        VisualParticle* p = e.Spawn(Vector(0, 0), Vector(0, 0));
        // The effect's own time of 0 runs out in this update too, yet its particles are still aged
        // and coloured.
        e.Update(c.elapsed);
        SCOPED_TRACE(testing::Message() << "lifetime " << c.lifetime << " in " << c.fadeIn
                                        << " out " << c.fadeOut << " after " << c.elapsed);
        // Red, green and blue are scaled in both modes. Alpha is scaled along with them under
        // premultiplied blending and stays 1 otherwise.
        ExpectColor(p->color, c.k, c.k, c.k, c.premultiplied ? c.k : 1.0f);
    }
}

TEST_F(ParticleEffectTest, TheIteratorVisitsSetBitsInSlotOrderAcrossWords)
{
    struct Case
    {
        int count;
        std::vector<int> alive;
    };
    // The cases sit on word borders: 31 and 63 are the last bits of their words, and 96 is the
    // first bit of the fourth. The pool of 64 with slot 63 set also checks that the walk stops at
    // the end of the mask.
    const Case cases[] = {
        {40, {0, 5, 33}},    {100, {31, 96, 99}}, // two empty words in between
        {64, {63}},          {64, {}},
        {32, {0, 1, 2, 31}},
    };
    for (const Case& c : cases)
    {
        ParticleEffect e;
        e.SetParticleCount(c.count);
        // Bits are set directly and the alive flags stay false, so the iterator is shown to go by
        // the mask alone.
        for (int slot : c.alive)
            e.mAliveMask[slot / 32] |= 1u << (slot % 32);
        EXPECT_EQ(AliveSlots(e), c.alive) << "pool of " << c.count;
    }

    ParticleEffect e;
    e.SetParticleCount(40);
    e.mAliveMask[0] = 1u | (1u << 5);
    e.mAliveMask[1] = 1u << 1;
    alive_iterator it = e.mAliveParticles.begin();
    const int expected[] = {0, 5, 33};
    for (int slot : expected)
    {
        ASSERT_TRUE(it != e.mAliveParticles.end());
        EXPECT_EQ(it.index, slot);
        // Addresses are compared, because the iterator has to give access to the slot itself and
        // not to a copy.
        EXPECT_EQ(&*it, &e.mVisualParticles[slot]);
        EXPECT_EQ(&it->life, &e.mVisualParticles[slot].life);
        ++it;
    }
    EXPECT_FALSE(it != e.mAliveParticles.end());
    EXPECT_TRUE(it.done());
}

// With no mask words there is nothing to read, so a new iterator has to be done at once and the
// spawning calls must return without touching a slot.
TEST_F(ParticleEffectTest, APoolOfNothingHasNoMaskAndSpawnsNothing)
{
    ParticleEffect e;
    e.SetParticleCount(0);
    EXPECT_TRUE(e.mAliveMask.empty());
    EXPECT_TRUE(alive_iterator(&e).done());
    EXPECT_EQ(e.Spawn(Vector(0, 0), Vector(0, 0)), nullptr);
    e.SpawnAll(Vector(0, 0), 5);
    e.Update(0.1f);
    EXPECT_EQ(e.mAliveCount, 0);
    EXPECT_TRUE(alive_iterator(nullptr).done());
}

// The second argument is the speed. The directions are spread evenly around the circle in slot
// order, so four particles are 90 degrees apart and slot 1 gets (0, 10). The tolerance covers
// sines and cosines that are not exactly 0.
TEST_F(ParticleEffectTest, SpawnAllMakesARingOfTheWholePool)
{
    ParticleEffect e;
    e.SetParticleCount(4);
    e.mLifetime = 1.0f;
    e.SpawnAll(Vector(100, 50), 10);
    EXPECT_EQ(e.mAliveCount, 4);
    EXPECT_EQ(e.mNextFree, -1);
    const Vector expected[] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(e.mVisualParticles[i].particle.mPosition, Vector(100, 50));
        EXPECT_NEAR(e.mVisualParticles[i].particle.mVelocity.x, expected[i].x, 1e-5f);
        EXPECT_NEAR(e.mVisualParticles[i].particle.mVelocity.y, expected[i].y, 1e-5f);
    }
    // A second burst replaces the first instead of finding the pool full.
    e.SpawnAll(Vector(0, 0), 20);
    EXPECT_EQ(e.mAliveCount, 4);
    EXPECT_NEAR(e.mVisualParticles[0].particle.mVelocity.x, 20, 1e-5f);
    EXPECT_EQ(e.mVisualParticles[3].particle.mPosition, Vector(0, 0));
    ExpectConsistent(e);
}

// 32 particles fill exactly one word, so every bit is set and no spare bit is left at the end that
// could pass for a free slot.
TEST_F(ParticleEffectTest, DestroyParticlesEmptiesAFullOneWordPool)
{
    ParticleEffect e;
    e.SetParticleCount(32);
    e.mLifetime = 1.0f;
    e.SpawnAll(Vector(0, 0), 1);
    ASSERT_EQ(e.mAliveMask.size(), 1u);
    EXPECT_EQ(e.mAliveMask[0], 0xffffffffu);
    EXPECT_EQ(e.mNextFree, -1);
    e.DestroyParticles();
    EXPECT_EQ(e.mAliveMask[0], 0u);
    EXPECT_EQ(e.mAliveCount, 0);
    EXPECT_EQ(e.mNextFree, 0);
    ExpectConsistent(e);
}

TEST_F(ParticleEffectTest, GetFreeParticleSkipsLivingSlotsAndWraps)
{
    ParticleEffect e;
    e.SetParticleCount(4);
    e.mLifetime = 10.0f;
    for (int i = 0; i < 4; i++)
        e.Spawn(Vector(0, 0), Vector(0, 0));
    // Free slots 1 and 2; the pool was full, so the first freed slot is next.
    e.DestroyParticle(&e.mVisualParticles[2]);
    // mNextFree already names slot 2, so freeing a lower slot does not move it.
    e.DestroyParticle(&e.mVisualParticles[1]);
    EXPECT_EQ(e.mNextFree, 2);
    EXPECT_EQ(e.Spawn(Vector(0, 0), Vector(0, 0)), &e.mVisualParticles[2]);
    // From 2 the search passes 3 and 0 (alive) and wraps to 1.
    EXPECT_EQ(e.mNextFree, 1);
    // Taking the last free slot ends the search without a find, which gives -1 again.
    EXPECT_EQ(e.Spawn(Vector(0, 0), Vector(0, 0)), &e.mVisualParticles[1]);
    EXPECT_EQ(e.mNextFree, -1);
    ExpectConsistent(e);
}

TEST_F(ParticleEffectTest, AParticleDestroyedInAFullPoolCanBeReplacedAtOnce)
{
    ParticleEffect e;
    e.SetParticleCount(3);
    e.mLifetime = 10.0f;
    e.SpawnAll(Vector(0, 0), 1);
    ASSERT_EQ(e.Spawn(Vector(0, 0), Vector(0, 0)), nullptr);
    // The full pool had mNextFree at -1, so this call has to point it at the freed slot. Otherwise
    // Spawn would go on returning null although there is room.
    e.DestroyParticle(&e.mVisualParticles[1]);
    EXPECT_EQ(e.mAliveCount, 2);
    EXPECT_EQ(e.Spawn(Vector(9, 9), Vector(0, 0)), &e.mVisualParticles[1]);
    ExpectConsistent(e);
}

// EXPECT_DEATH runs its statement in a child process, so the effects here stay intact after each
// failed assertion.
TEST_F(ParticleEffectTest, DestroyingADeadOrForeignSlotIsABrokenInvariant)
{
    ParticleEffect e;
    e.SetParticleCount(4);
    EXPECT_DEATH(e.DestroyParticle(&e.mVisualParticles[0]), Report("p->alive"));
    ParticleEffect other;
    other.mLifetime = 1.0f;
    // The foreign particle is alive, so the liveness check cannot be what fails; the report has to
    // name the slot range.
    VisualParticle* foreign = other.Spawn(Vector(0, 0), Vector(0, 0));
    EXPECT_DEATH(e.DestroyParticle(foreign), Report("slot >= 0 && slot < mParticleCount"));
}

// The sizes cover shrinking, keeping the same size, growing and emptying the pool. Even a resize
// from 10 to 10 frees the living particles.
TEST_F(ParticleEffectTest, ResizingWithLivingParticlesFreesThemFirst)
{
    const int sizes[] = {2, 10, 40, 0};
    for (int size : sizes)
    {
        ParticleSystem system; // outlives the effect attached to it
        ParticleEffect e;
        e.SetParticleCount(10);
        e.mLifetime = 5.0f;
        e.SetParticleSystem(&system);
        for (int i = 0; i < 6; i++)
            e.Spawn(Vector(i, i), Vector(0, 0));
        // Leaves a hole among the living, five in slots 0 to 5, so the clean-up also has to cope
        // with a dead slot in between.
        e.DestroyParticle(&e.mVisualParticles[2]);
        e.SetParticleCount(size);
        SCOPED_TRACE(testing::Message() << "resized to " << size);
        EXPECT_EQ(e.mAliveCount, 0);
        // The system holds pointers into the effect's slots, so they have to be withdrawn when the
        // pool is resized; they could dangle once the storage changes.
        EXPECT_EQ(system.GetParticleCount(), 0);
        EXPECT_TRUE(AliveSlots(e).empty());
        EXPECT_EQ(e.mNextFree, size > 0 ? 0 : -1);
        ExpectConsistent(e);
        // The resized pool works as a fresh one, still attached to the system.
        for (int i = 0; i < size; i++)
            ASSERT_NE(e.Spawn(Vector(0, 0), Vector(0, 0)), nullptr);
        EXPECT_EQ(e.Spawn(Vector(0, 0), Vector(0, 0)), nullptr);
        EXPECT_EQ(system.GetParticleCount(), size);
        ExpectConsistent(e);
    }
}

// Over half a second a gravity of 100 adds 50 to the heavy particle's speed and 25 to the light
// one's. The heavy one then moves from 20 to 20 + 50 * 0.5 = 45. A ParticleSystem does it the
// other way round and moves before it adds gravity.
TEST_F(ParticleEffectTest, WithoutASystemTheEffectAppliesItsOwnGravityAndMovesOnRequest)
{
    for (bool move : {false, true})
    {
        ParticleEffect e;
        e.mLifetime = 10.0f;
        e.mMoveParticles = move;
        e.mGravity = Vector(0, 100);
        VisualParticle* heavy = e.Spawn(Vector(10, 20), Vector(4, 0));
        VisualParticle* light = e.Spawn(Vector(10, 20), Vector(4, 0));
        light->particle.mGravityScale = 0.5f;
        e.Update(0.5f);
        SCOPED_TRACE(move ? "moving" : "not moving");
        EXPECT_EQ(heavy->particle.mVelocity, Vector(4, 50));
        EXPECT_EQ(light->particle.mVelocity, Vector(4, 25));
        // The move uses the velocity after gravity.
        EXPECT_EQ(heavy->particle.mPosition, move ? Vector(12, 45) : Vector(10, 20));
        EXPECT_EQ(light->particle.mPosition, move ? Vector(12, 32.5f) : Vector(10, 20));
    }
}

TEST_F(ParticleEffectTest, AnAttachedSystemOwnsTheMotion)
{
    ParticleSystem system; // outlives the effect attached to it
    ParticleEffect e;
    system.AddPlane(Vector(0, 100), Vector(0, -1));
    e.mLifetime = 10.0f;
    // Moving is requested on purpose: while a system is attached the request has no effect,
    // otherwise the particle would be moved twice.
    e.mMoveParticles = true;
    e.SetParticleSystem(&system);
    VisualParticle* p = e.Spawn(Vector(0, 90), Vector(0, 40));
    EXPECT_TRUE(p->in_system);
    ASSERT_EQ(system.GetParticleCount(), 1);
    // The system refers to the particle inside the slot, so its moves show up in the effect
    // without any copying back.
    EXPECT_EQ(system.GetParticle(0), &p->particle);

    e.Update(0.5f); // ages and fades only
    EXPECT_EQ(p->particle.mPosition, Vector(0, 90));
    EXPECT_EQ(p->particle.mVelocity, Vector(0, 40));
    // 90 + 40 * 0.5 = 110 lies beyond the floor at 100, so the particle is put back onto the line.
    system.Update(0.5f); // moves through the floor and bounces
    EXPECT_TRUE(p->particle.mCollided);
    EXPECT_FLOAT_EQ(p->particle.mPosition.y, 100);

    // A particle that dies leaves the system with its slot.
    e.mLifetime = 0.1f;
    // The lifetime is taken over at the spawn, so this particle gets 0.1 seconds while the earlier
    // one keeps what is left of its 10.
    VisualParticle* shortLived = e.Spawn(Vector(0, 0), Vector(0, 0));
    EXPECT_EQ(system.GetParticleCount(), 2);
    e.Update(0.2f);
    EXPECT_FALSE(shortLived->alive);
    EXPECT_EQ(system.GetParticleCount(), 1);
    ExpectConsistent(e);
}

TEST_F(ParticleEffectTest, SwitchingSystemsMovesTheLivingParticles)
{
    ParticleSystem first, second;
    ParticleEffect e;
    e.mLifetime = 10.0f;
    for (int i = 0; i < 3; i++)
        e.Spawn(Vector(i, 0), Vector(0, 0));
    e.SetParticleSystem(&first);
    EXPECT_EQ(first.GetParticleCount(), 3);
    ExpectConsistent(e);
    // Registering the particles again would break the system's rule that a particle is added once,
    // so the call has to notice that nothing changed.
    e.SetParticleSystem(&first); // the same system: nothing happens
    EXPECT_EQ(first.GetParticleCount(), 3);
    e.SetParticleSystem(&second);
    EXPECT_EQ(first.GetParticleCount(), 0);
    EXPECT_EQ(second.GetParticleCount(), 3);
    ExpectConsistent(e);
    // Null detaches: the particles leave the second system but live on in the effect.
    e.SetParticleSystem(nullptr);
    EXPECT_EQ(second.GetParticleCount(), 0);
    EXPECT_EQ(e.mParticleSystem, nullptr);
    ExpectConsistent(e);
}

TEST_F(ParticleEffectTest, TheDestructorTakesItsParticlesOutOfTheSystem)
{
    ParticleSystem system;
    Particle own;
    // A particle that does not belong to the effect, to show that the destructor removes its own
    // and leaves others alone.
    system.Add(&own);
    {
        ParticleEffect e;
        e.mLifetime = 10.0f;
        e.SetParticleSystem(&system);
        e.SpawnAll(Vector(0, 0), 1); // 500 particles
        EXPECT_EQ(system.GetParticleCount(), 501);
    }
    ASSERT_EQ(system.GetParticleCount(), 1);
    EXPECT_EQ(system.GetParticle(0), &own);
}

TEST_F(ParticleEffectTest, SpawningIntoASlotAlreadyInTheSystemIsABrokenInvariant)
{
    ParticleSystem system; // outlives the effect attached to it
    ParticleEffect e;
    e.SetParticleSystem(&system);
    // Forges a state that normal use does not reach: a dead slot that claims to be registered.
    e.mVisualParticles[0].in_system = true;
    EXPECT_DEATH(e.Spawn(Vector(0, 0), Vector(0, 0)), Report("p->in_system == false"));
}

TEST_F(ParticleEffectTest, ARegisteredParticleWithoutASystemIsABrokenInvariant)
{
    ParticleSystem system; // outlives the effect attached to it
    ParticleEffect e;
    e.mLifetime = 1.0f;
    e.SetParticleSystem(&system);
    e.Spawn(Vector(0, 0), Vector(0, 0));
    e.mParticleSystem = nullptr; // forgotten behind the effect's back
    EXPECT_DEATH(e.DestroyParticles(), Report("mParticleSystem != NULL"));
    // The assertion fired in a child process, so here the particle is still registered. The
    // pointer is put back so that the destructor can take it out of the system.
    e.mParticleSystem = &system;
}

TEST_F(ParticleEffectTest, DrawVerticesTruncateClampAndFollowSlotOrder)
{
    ParticleEffect e;
    e.SetParticleCount(40);
    e.mLifetime = 1.0f;
    e.SetPointSize(24.9f);
    e.Spawn(Vector(-3.7f, 12.9f), Vector(0, 0));                // slot 0
    e.Spawn(Vector(40000, -50000), Vector(0, 0));               // slot 1: beyond 16 bits
    VisualParticle* gone = e.Spawn(Vector(1, 1), Vector(0, 0)); // slot 2, destroyed below
    // The colours are written directly and no update follows, so no fade overwrites them before
    // the vertices are filled.
    e.mVisualParticles[0].color = Color(0.5f, 1.0f, 0.0f, 0.25f);
    e.mVisualParticles[1].color = Color(1.5f, -0.5f, 0.999f, 1.0f);
    // mNextFree already stands at 3 and stays there, so the spawns below take slots 3 to 34 and
    // leave slot 2 empty.
    e.DestroyParticle(gone);
    for (int i = 3; i < 35; i++)
        e.Spawn(Vector(i, 2 * i), Vector(0, 0));

    // The return value is the number of vertices written, here 2 + 32 = 34. They are packed
    // without gaps, so the last one is element 33, which holds slot 34.
    ASSERT_EQ(e.FillDrawParticles(), e.mAliveCount);
    const DrawParticle& a = e.mDrawParticles[0];
    EXPECT_EQ(a.x, -3);
    EXPECT_EQ(a.y, 12);
    EXPECT_EQ(a.size, 24);
    EXPECT_EQ(a.r, 127);
    EXPECT_EQ(a.g, 255);
    EXPECT_EQ(a.b, 0);
    EXPECT_EQ(a.a, 63);
    const DrawParticle& b = e.mDrawParticles[1];
    EXPECT_EQ(b.x, 32767);
    EXPECT_EQ(b.y, -32768);
    EXPECT_EQ(b.r, 255);
    EXPECT_EQ(b.g, 0);
    EXPECT_EQ(b.b, 254);
    // The freed slot 2 is skipped: element 2 is slot 3, and the last is slot 34.
    EXPECT_EQ(e.mDrawParticles[2].x, 3);
    EXPECT_EQ(e.mDrawParticles[e.mAliveCount - 1].x, 34);
    EXPECT_EQ(e.mDrawParticles[e.mAliveCount - 1].y, 68);
}
