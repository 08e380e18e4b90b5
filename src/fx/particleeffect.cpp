// Pooled visual particle effects: the pool and its alive mask, spawning, ageing and fading,
// the hand-over to a particle system, and drawing as point sprites.
#include "fx/particleeffect.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/platform.h"
#include "core/vkassert.h"
#include "fx/particleprogram.h"
#include "render/glstate.h"
#include "render/layercache.h"

namespace
{
// Where a freed particle is parked: far outside anything drawn or collided with.
const Vector kFarAway(FLT_MAX, FLT_MAX);

// Truncation toward zero into 16 bits; out-of-range values (and NaN) would make the
// conversion undefined, so they are clamped first.
int16_t ToShort(float value)
{
    if (!(value > -32768.0f))
        return value != value ? 0 : -32768;
    if (value >= 32767.0f)
        return 32767;
    return static_cast<int16_t>(value);
}

// A colour component scaled to a byte, truncated, clamped to 0..255.
uint8_t ToByte(float component)
{
    float scaled = component * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace

alive_iterator::alive_iterator(ParticleEffect* e)
    : effect(nullptr), index(-1), wordBase(0), nextWord(nullptr), bits(0)
{
    // An effect without a mask word (a pool of 0) has nothing to visit; reading word 0 of
    // it would run past the mask.
    if (e == nullptr || e->mAliveMask.empty())
        return;
    effect = e;
    bits = e->mAliveMask[0];
    nextWord = e->mAliveMask.data() + 1;
    find_next();
}

VisualParticle& alive_iterator::operator*() const
{
    return effect->mVisualParticles[index];
}

VisualParticle* alive_iterator::operator->() const
{
    return &effect->mVisualParticles[index];
}

void alive_iterator::find_next()
{
    if (bits == 0)
    {
        wordBase += 32;
        for (;;)
        {
            if (wordBase >= effect->mParticleCount)
            {
                effect = nullptr;
                return;
            }
            bits = *nextWord++;
            if (bits != 0)
                break;
            wordBase += 32;
        }
    }
    index = wordBase + __builtin_ctz(bits);
    bits &= bits - 1;
}

namespace
{
// The program the effects made for themselves; process lifetime, never deleted.
ParticleProgram* sSharedProgram = nullptr;
} // namespace

ParticleEffect::ParticleEffect()
    : mParticleSystem(nullptr), mProgram(nullptr), mNextFree(0), mBlendSrc(GL_ONE),
      mBlendDst(GL_ONE_MINUS_SRC_COLOR), mParticleCount(500), mAliveCount(0), mPointSize(32.0f),
      mEffectTimeLeft(0.0f), mLifetime(-1.0f), mFadeIn(0.0f), mFadeOut(0.0f), mGravity(0, 313.92f),
      mMoveParticles(false), mAliveParticles{this}
{
    SetParticleCount(500);
    // Effects need the resource manager for their program; without one, say so plainly.
    VK_ASSERT(Resources::I != nullptr);
    mProgram = dynamic_cast<ParticleProgram*>(Resources::I->GetProgram("ParticleEffect"));
    if (mProgram == nullptr)
    {
        // Made once and kept for the whole process, as the standard programs are, and shared
        // by every later effect through the registry (which does not own it). A resource
        // manager made later gets the same program, built again for it.
        if (sSharedProgram == nullptr)
            sSharedProgram = new ParticleProgram("shaders/particle.vert", "shaders/particle.frag");
        mProgram = sSharedProgram;
        mProgram->Build();
        Resources::I->RegisterProgram("ParticleEffect", mProgram);
    }
}

ParticleEffect::~ParticleEffect()
{
    if (mParticleSystem != nullptr)
        DetachParticleSystem();
}

bool ParticleEffect::IsDestroyed()
{
    return mEffectTimeLeft < 0;
}

int ParticleEffect::SlotOf(const VisualParticle* p) const
{
    // Compared as addresses: a slot of another pool is a different array altogether.
    uintptr_t base = reinterpret_cast<uintptr_t>(mVisualParticles.data());
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    ptrdiff_t slot = at >= base ? static_cast<ptrdiff_t>((at - base) / sizeof(VisualParticle)) : -1;
    VK_ASSERT(slot >= 0 && slot < mParticleCount);
    return static_cast<int>(slot);
}

void ParticleEffect::SetParticleCount(int n)
{
    VK_ASSERT(n >= 0);
    // The mask is replaced by an empty one, so the living particles are freed first: that
    // keeps their flags, the count and the system (which holds pointers into the pool that
    // the resize may move) in agreement with it.
    DestroyParticles();
    mParticleCount = n;
    mVisualParticles.resize(n, CreateParticle());
    mDrawParticles.resize(n);
    mAliveMask.assign((n + 31) / 32, 0u);
    mNextFree = n > 0 ? 0 : -1;
}

VisualParticle ParticleEffect::CreateParticle()
{
    VisualParticle p;
    p.alive = false;
    p.in_system = false;
    p.particle = Particle();
    p.color = Color(1, 1, 1, 1);
    p.life = mLifetime;
    return p;
}

VisualParticle* ParticleEffect::GetFreeParticle()
{
    if (mNextFree == -1)
        return nullptr;
    int32_t s = mNextFree;
    do
    {
        mNextFree = mNextFree + 1 == mParticleCount ? 0 : mNextFree + 1;
    } while (mVisualParticles[mNextFree].alive && mNextFree != s);
    if (mNextFree == s)
        mNextFree = -1;
    return &mVisualParticles[s];
}

VisualParticle* ParticleEffect::Spawn(Vector position, Vector velocity)
{
    VisualParticle* p = GetFreeParticle();
    if (p == nullptr)
        return nullptr;
    int slot = SlotOf(p);
    p->particle.mPrevPosition = position;
    p->particle.mPosition = position;
    p->particle.mVelocity = velocity;
    p->life = mLifetime;
    p->alive = true;
    mAliveMask[slot / 32] |= 1u << (slot % 32);
    if (mParticleSystem != nullptr)
    {
        VK_ASSERT(p->in_system == false);
        mParticleSystem->Add(&p->particle);
        p->in_system = true;
    }
    mAliveCount++;
    return p;
}

void ParticleEffect::SpawnAll(Vector position, float speed)
{
    SetParticleCount(mParticleCount);
    for (int i = 0; i < mParticleCount; i++)
    {
        float angle =
            static_cast<float>(static_cast<double>(i) / mParticleCount * 3.141592653589793 * 2);
        Spawn(position, Vector(cosf(angle), sinf(angle)) * speed);
    }
}

void ParticleEffect::DestroyParticle(VisualParticle* p)
{
    int slot = SlotOf(p);
    VK_ASSERT(p->alive);
    if (mParticleSystem != nullptr && p->in_system)
    {
        mParticleSystem->Remove(&p->particle);
        p->in_system = false;
    }
    p->particle.mPosition = kFarAway;
    p->alive = false;
    mAliveMask[slot / 32] &= ~(1u << (slot % 32));
    mAliveCount--;
    // A full pool would otherwise stay full until some particle happens to die in Update.
    if (mNextFree == -1)
        mNextFree = slot;
}

void ParticleEffect::DestroyParticles()
{
    for (VisualParticle& p : mAliveParticles)
    {
        if (p.in_system)
        {
            VK_ASSERT_MSG(mParticleSystem != nullptr, "mParticleSystem != NULL");
            mParticleSystem->Remove(&p.particle);
            p.in_system = false;
        }
        p.particle.mPosition = kFarAway;
        p.alive = false;
    }
    for (uint32_t& word : mAliveMask)
        word = 0;
    mAliveCount = 0;
    mNextFree = mParticleCount > 0 ? 0 : -1;
}

void ParticleEffect::SetTexture(const char* name)
{
    mTexture = Resources::I->LoadTexture(name, GL_CLAMP_TO_EDGE, GL_LINEAR);
}

void ParticleEffect::SetTexture(Texture* texture)
{
    mTexture = TexRef(texture);
}

void ParticleEffect::SetParticleSystem(ParticleSystem* s)
{
    if (s == mParticleSystem)
        return;
    if (mParticleSystem != nullptr)
        DetachParticleSystem();
    mParticleSystem = s;
    if (s != nullptr)
        AttachParticleSystem();
}

void ParticleEffect::AttachParticleSystem()
{
    for (VisualParticle& p : mAliveParticles)
    {
        mParticleSystem->Add(&p.particle);
        p.in_system = true;
    }
}

void ParticleEffect::DetachParticleSystem()
{
    for (VisualParticle& p : mAliveParticles)
    {
        if (!p.in_system)
            continue;
        mParticleSystem->Remove(&p.particle);
        p.in_system = false;
    }
}

void ParticleEffect::Update(float dt)
{
    mEffectTimeLeft -= dt;
    for (alive_iterator it(this); !it.done(); ++it)
    {
        VisualParticle& p = *it;
        p.life -= dt;
        if (p.life <= 0)
        {
            DestroyParticle(&p);
            if (mNextFree == -1)
                mNextFree = it.index;
            continue;
        }
        float age = mLifetime - p.life;
        float fin = mFadeIn != 0 ? Clamp01(age / mFadeIn) : 1.0f;
        float fout = mFadeOut != 0 ? Clamp01(p.life / mFadeOut) : 1.0f;
        float k = fout < fin ? fout : fin;
        p.color = mBlendDst == GL_ONE_MINUS_SRC_ALPHA ? Color(k, k, k, k) : Color(k, k, k, 1);
        if (mParticleSystem == nullptr)
        {
            p.particle.mVelocity += mGravity * p.particle.mGravityScale * dt;
            if (mMoveParticles)
                p.particle.mPosition += p.particle.mVelocity * dt;
        }
    }
}

int ParticleEffect::FillDrawParticles()
{
    int i = 0;
    int16_t size = ToShort(mPointSize);
    for (const VisualParticle& p : mAliveParticles)
    {
        DrawParticle& d = mDrawParticles[i++];
        d.x = ToShort(p.particle.mPosition.x);
        d.y = ToShort(p.particle.mPosition.y);
        d.size = size;
        d.r = ToByte(p.color.r);
        d.g = ToByte(p.color.g);
        d.b = ToByte(p.color.b);
        d.a = ToByte(p.color.a);
    }
    return i;
}

void ParticleEffect::Draw()
{
    if (mAliveCount == 0)
        return;
    // Without a sprite there is nothing sensible to show, and an unbuilt program would end
    // the process at the next program switch.
    if (*mTexture == nullptr || mProgram == nullptr || !mProgram->mBuilt)
        return;
    int count = FillDrawParticles();
    // What the points cover, for the kept picture's next frame: each point's own square (its
    // centre widened by half a point), so that sparks on both sides of the map do not mark
    // everything between them.
    float margin = std::fabs(static_cast<float>(ToShort(mPointSize))) / 2;
    Matrix mvp;
    gl_GetModelViewProjection(&mvp);
    for (int i = 0; i < count; i++)
    {
        float centre[2] = {static_cast<float>(mDrawParticles[i].x),
                           static_cast<float>(mDrawParticles[i].y)};
        layercache_TouchThrough(mvp, centre, 1, 2 * sizeof(float), margin);
    }

    glBlendFunc(mBlendSrc, mBlendDst);
    glBindTexture(GL_TEXTURE_2D, mTexture->id);
    // The vertices come from client memory, which needs no buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    char* base = reinterpret_cast<char*>(mDrawParticles.data());
    mProgram->VertexPointer(base + 0, sizeof(DrawParticle));
    mProgram->SizePointer(base + 4, sizeof(DrawParticle));
    mProgram->ColorPointer(base + 6, sizeof(DrawParticle));
    mProgram->Use();
    glDrawArrays(GL_POINTS, 0, count);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
