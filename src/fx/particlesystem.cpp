// Point-particle physics: integration under gravity, the collision step and the bounce.
#include "fx/particlesystem.h"

#include "core/vkassert.h"

Particle::Particle() : mGravityScale(1.0f), mRestitution(0.2f), mFriction(0.8f), mCollided(false) {}

Particle::Particle(float x, float y) : Particle()
{
    mPosition = Vector(x, y);
}

void Particle::Update(float dt)
{
    mPrevPosition = mPosition;
    mPosition += mVelocity * dt;
}

// 9.81 m/s^2 at 32 world units per metre.
ParticleSystem::ParticleSystem() : mGravity(0, 313.92f) {}

ParticleSystem::~ParticleSystem() {}

void ParticleSystem::Add(Particle* particle)
{
    VK_ASSERT(!contains(mParticles, particle));
    mParticles.push_back(particle);
}

void ParticleSystem::Add(std::vector<Particle*>& list)
{
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        VK_ASSERT_MSG(!contains(mParticles, *it), "!contains(mParticles,*it)");
        mParticles.push_back(*it);
    }
}

void ParticleSystem::Remove(Particle* particle)
{
    VK_ASSERT(contains(mParticles, particle));
    auto it = std::find(mParticles.begin(), mParticles.end(), particle);
    *it = mParticles.back();
    mParticles.pop_back();
}

void ParticleSystem::Remove(std::vector<Particle*>& list)
{
    for (Particle* particle : list)
        Remove(particle);
}

void ParticleSystem::Update(float dt)
{
    VK_ASSERT(dt > 0.0f);
    for (Particle* p : mParticles)
    {
        p->Update(dt);
        UpdateCollision(p, dt);
        p->mVelocity += mGravity * p->mGravityScale * dt;
    }
}

void ParticleSystem::UpdateCollision(Particle* particle, float dt)
{
    (void)dt; // the move is already made; the test only needs its two end points
    for (const CollisionPlane& plane : mPlanes)
    {
        float before = plane.normal.GetDotProduct(particle->mPrevPosition);
        float after = plane.normal.GetDotProduct(particle->mPosition);
        // Only a crossing counts: a particle that starts inside the solid (spawned there) is
        // let through rather than snapped to a surface it never touched.
        if (before >= plane.offset && after < plane.offset)
        {
            // Back onto the line, keeping the move along it.
            particle->mPosition += plane.normal * (plane.offset - after);
            Hit(particle, plane.normal);
        }
    }
    if (mCollider)
    {
        Vector normal;
        if (mCollider(*particle, &normal))
            Hit(particle, normal);
    }
}

void ParticleSystem::Hit(Particle* particle, Vector hitNormal)
{
    particle->mHitNormal = hitNormal;
    particle->mCollided = true;
    Bounce(particle, particle->mHitNormal, 1.0f - particle->mRestitution, particle->mFriction);
}

void ParticleSystem::Bounce(Particle* particle, Vector hitNormal, float a, float b)
{
    VK_ASSERT(hitNormal != Vector::Zero);
    Vector v = particle->mVelocity;
    v -= hitNormal * ((2.0f - a) * hitNormal.GetDotProduct(v));
    Vector t = hitNormal.GetRightHandNormal();
    v -= t * (b * t.GetDotProduct(v));
    particle->mVelocity = v;
}

void ParticleSystem::AddPlane(Vector point, Vector normal)
{
    VK_ASSERT(normal != Vector::Zero);
    Vector n = normal.GetNormalized();
    mPlanes.push_back(CollisionPlane{n, n.GetDotProduct(point)});
}
