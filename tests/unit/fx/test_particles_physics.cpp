// Particle physics: the particle record, the system's set invariants, the step order under
// gravity, the bounce and the collision step against planes and an owner's collider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/particlesystem.h"

namespace
{
// The assertion report for an expression, as a regular expression matching it literally.
std::string Report(const std::string& expression)
{
    std::string escaped;
    for (char c : expression)
    {
        // The expressions checked here contain parentheses and a star, as in
        // "!contains(mParticles,*it)". Left unescaped they would act as a group and a repeat, and
        // the pattern would not match the message.
        if (std::string("()[]{}.*+?^$|\\").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return "Assertion '" + escaped + "' failed at src/particlesystem:";
}

// Steps with gravity such as 313.92 * 0.25 are not exact in float, so they go through this
// tolerance. Tests whose numbers are exact compare with == instead.
void ExpectVectorNear(Vector actual, Vector expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}
} // namespace

TEST(Particle, ApplyVelocityAddsAndUpdateRemembersThenMoves)
{
    Particle p(10, 20);
    // Both overloads add to the velocity and do not replace it: (2, 0) + (1, -6) = (3, -6).
    p.ApplyVelocity(Vector(2, 0));
    p.ApplyVelocity(1, -6);
    EXPECT_EQ(p.mVelocity, Vector(3, -6));
    p.Update(0.5f);
    EXPECT_EQ(p.mPrevPosition, Vector(10, 20));
    // (10, 20) + (3, -6) * 0.5 = (11.5, 17).
    EXPECT_EQ(p.mPosition, Vector(11.5f, 17));
}

TEST(ParticleSystem, AddingTheSameParticleTwiceIsABrokenInvariant)
{
    ParticleSystem s;
    Particle p;
    s.Add(&p);
    EXPECT_EQ(s.GetParticleCount(), 1);
    // The particles form a set. One held twice would be moved twice in a step, and a single Remove
    // would leave the other entry behind.
    EXPECT_DEATH(s.Add(&p), Report("!contains(mParticles, particle)"));
}

TEST(ParticleSystem, AddingAListWithARepeatStopsAtTheRepeat)
{
    ParticleSystem s;
    Particle p;
    std::vector<Particle*> list{&p, &p};
    // The first entry goes in and the second fails. The list form has its own check, so the
    // asserted text differs from that of the single Add. All this happens in the child process, so
    // s is still empty for the part below.
    EXPECT_DEATH(s.Add(list), Report("!contains(mParticles,*it)"));

    // A list of distinct particles goes in in order.
    Particle a, b;
    std::vector<Particle*> good{&a, &b};
    s.Add(good);
    ASSERT_EQ(s.GetParticleCount(), 2);
    EXPECT_EQ(s.GetParticle(0), &a);
    EXPECT_EQ(s.GetParticle(1), &b);
}

// Removal does not keep the order, so an index for GetParticle may name another particle after a
// Remove.
TEST(ParticleSystem, RemoveMovesTheLastParticleIntoTheGap)
{
    struct Case
    {
        // Removing A from [A, B, C, D] puts D in its place and gives [D, B, C], which is {3, 1, 2}
        // in indices.
        int removed;                // index into [A, B, C, D]
        std::vector<int> remaining; // indices, in array order
    };
    const Case cases[] = {
        {0, {3, 1, 2}}, // first: the last takes its place
        {1, {0, 3, 2}},
        {3, {0, 1, 2}}, // last: nothing moves
    };
    for (const Case& c : cases)
    {
        Particle all[4];
        ParticleSystem s;
        for (Particle& p : all)
            s.Add(&p);
        s.Remove(&all[c.removed]);
        ASSERT_EQ(s.GetParticleCount(), static_cast<int>(c.remaining.size()));
        for (size_t i = 0; i < c.remaining.size(); i++)
            EXPECT_EQ(s.GetParticle(static_cast<int>(i)), &all[c.remaining[i]])
                << "removed " << c.removed << ", position " << i;
    }
}

TEST(ParticleSystem, RemoveOfThreeParticlesGivesCB)
{
    Particle a, b, c;
    ParticleSystem s;
    s.Add(&a);
    s.Add(&b);
    s.Add(&c);
    s.Remove(&a);
    ASSERT_EQ(s.GetParticleCount(), 2);
    EXPECT_EQ(s.GetParticle(0), &c);
    EXPECT_EQ(s.GetParticle(1), &b);
}

TEST(ParticleSystem, RemovingAParticleThatIsNotThereIsABrokenInvariant)
{
    ParticleSystem s;
    Particle in, out;
    s.Add(&in);
    EXPECT_DEATH(s.Remove(&out), Report("contains(mParticles, particle)"));
    // The list form checks each element too.
    std::vector<Particle*> list{&in, &in};
    // The first entry is removed, so the second is no longer there when its turn comes. The
    // message is the same as for a single Remove.
    EXPECT_DEATH(s.Remove(list), Report("contains(mParticles, particle)"));
}

TEST(ParticleSystem, RemoveListRemovesEachInOrder)
{
    Particle a, b, c, d;
    ParticleSystem s;
    for (Particle* p : {&a, &b, &c, &d})
        s.Add(p);
    std::vector<Particle*> list{&a, &c};
    s.Remove(list); // [d, b, c] after a, then c goes: [d, b]
    ASSERT_EQ(s.GetParticleCount(), 2);
    EXPECT_EQ(s.GetParticle(0), &d);
    EXPECT_EQ(s.GetParticle(1), &b);
}

TEST(ParticleSystem, GravityIsAddedAfterTheMove)
{
    ParticleSystem s;
    Particle p;
    s.Add(&p);
    s.Update(0.5f);
    EXPECT_EQ(p.mPosition, Vector::Zero);
    // The move used the old velocity of zero; only then came 313.92 * 0.5 = 156.96.
    ExpectVectorNear(p.mVelocity, Vector(0, 156.96f));
    // It shows in the position from the second step on.
    s.Update(0.5f);
    // The previous position is still the origin because the first step did not move the particle.
    // The second moves it by 156.96 * 0.5 = 78.48.
    EXPECT_EQ(p.mPrevPosition, Vector::Zero);
    ExpectVectorNear(p.mPosition, Vector(0, 78.48f));
    ExpectVectorNear(p.mVelocity, Vector(0, 313.92f));
}

TEST(ParticleSystem, GravityScalesPerParticle)
{
    // No gravity, half, reversed so that the particle rises, and double.
    const float scales[] = {0.0f, 0.5f, -1.0f, 2.0f};
    ParticleSystem s;
    Particle ps[4];
    for (int i = 0; i < 4; i++)
    {
        ps[i] = Particle(10.0f * i, 0);
        ps[i].mVelocity = Vector(4, 0);
        ps[i].mGravityScale = scales[i];
        s.Add(&ps[i]);
    }
    s.Update(0.25f);
    for (int i = 0; i < 4; i++)
    {
        // The scale does not show in the position yet: in the first step each particle moves by
        // its own 4 * 0.25 = 1 only.
        ExpectVectorNear(ps[i].mPosition, Vector(10.0f * i + 1, 0));
        ExpectVectorNear(ps[i].mVelocity, Vector(4, 313.92f * 0.25f * scales[i]));
    }
}

TEST(ParticleSystem, ATimeStepThatIsNotPositiveIsABrokenInvariant)
{
    ParticleSystem s;
    // The system is empty, so the step itself is checked, whether or not there is a particle to
    // move.
    EXPECT_DEATH(s.Update(0.0f), Report("dt > 0.0f"));
    EXPECT_DEATH(s.Update(-0.1f), Report("dt > 0.0f"));
}

TEST(ParticleSystem, BounceReversesAndScalesTheTwoComponents)
{
    struct Case
    {
        Vector velocity, normal;
        // In the rows below a is the share of the speed along the normal that is lost, and b the
        // share lost along the surface. With 0.8 for both on a floor, (10, 50) keeps a fifth of
        // each part and turns the normal one round: (2, -10).
        float a, b;
        Vector expected;
    };
    // One over the square root of two, so that the slanted normal has length 1.
    const float h = 0.70710678f;
    const Case cases[] = {
        {{10, 50}, {0, -1}, 0.8f, 0.8f, {2, -10}},  // the defaults on a floor
        {{10, 50}, {0, -1}, 0.0f, 0.0f, {10, -50}}, // a perfect mirror
        {{10, 50}, {0, -1}, 1.0f, 1.0f, {0, 0}},    // dead stop
        {{-30, 5}, {1, 0}, 0.5f, 0.0f, {15, 5}},    // a wall on the left
        {{0, 10}, {-h, -h}, 1.0f, 0.0f, {-5, 5}},   // a 45-degree slope keeps the slide only
    };
    for (const Case& c : cases)
    {
        ParticleSystem s;
        Particle p;
        p.mVelocity = c.velocity;
        // Bounce works on any particle passed to it; this one was never added to the system.
        s.Bounce(&p, c.normal, c.a, c.b);
        ExpectVectorNear(p.mVelocity, c.expected);
    }
}

TEST(ParticleSystem, BounceOffAZeroNormalIsABrokenInvariant)
{
    ParticleSystem s;
    Particle p;
    // A zero normal gives no direction by which to split the velocity, so it is refused rather
    // than computed with.
    EXPECT_DEATH(s.Bounce(&p, Vector::Zero, 0.8f, 0.8f), Report("hitNormal != Vector::Zero"));
}

TEST(ParticleSystem, WithoutSurfacesNothingCollides)
{
    ParticleSystem s;
    Particle p(0, 0);
    p.mVelocity = Vector(0, 1000);
    s.Add(&p);
    s.Update(1.0f);
    EXPECT_FALSE(p.mCollided);
    EXPECT_EQ(p.mHitNormal, Vector::Zero);
    ExpectVectorNear(p.mPosition, Vector(0, 1000));
}

TEST(ParticleSystem, AFallingParticleBouncesOffTheFloorOnTheFloorLine)
{
    ParticleSystem s;
    // A plane is a point on it and a normal towards the free side. With y pointing down, the space
    // above the floor is the free one.
    s.AddPlane(Vector(0, 600), Vector(0, -1));
    Particle p(0, 590);
    p.mVelocity = Vector(20, 40);
    s.Add(&p);
    s.Update(0.5f); // moves to (10, 610): through the floor

    EXPECT_TRUE(p.mCollided);
    EXPECT_EQ(p.mHitNormal, Vector(0, -1));
    // Only the distance along the normal is corrected: y goes back from 610 to 600 while x keeps
    // the 10 it moved.
    ExpectVectorNear(p.mPosition, Vector(10, 600));
    // Bounce with 1 - 0.2 and 0.8: (20, 40) -> (4, -8), then gravity for half a second.
    ExpectVectorNear(p.mVelocity, Vector(4, -8 + 156.96f));
}

TEST(ParticleSystem, AParticleThatHitsNothingIsLeftAsItWas)
{
    ParticleSystem s;
    s.AddPlane(Vector(0, 600), Vector(0, -1));
    Particle p(0, 100);
    p.mVelocity = Vector(0, 40);
    p.mHitNormal = Vector(1, 0); // from an earlier hit; the owner has not cleared it
    p.mCollided = true;
    s.Add(&p);
    Particle before = p;
    // The collision step is called on its own and writes to the particle only on a hit. It does
    // not reset mCollided or mHitNormal, so the owner has to clear them before relying on them for
    // a new step.
    s.UpdateCollision(&p, 0.5f);
    EXPECT_EQ(p.mPosition, before.mPosition);
    EXPECT_EQ(p.mVelocity, before.mVelocity);
    EXPECT_EQ(p.mHitNormal, Vector(1, 0));
    EXPECT_TRUE(p.mCollided);
}

TEST(ParticleSystem, PlanesCountOnlyAMoveFromTheFreeSideIntoTheSolid)
{
    struct Case
    {
        Vector from, velocity;
        bool hit;
    };
    // The line itself counts as free: starting at 600 and ending at 640 is a hit, while 560 + 40 =
    // 600 ends on the line and is none. A particle that starts below the line is not pulled back.
    const Case cases[] = {
        {{0, 590}, {0, 40}, true},   // crosses
        {{0, 600}, {0, 40}, true},   // resting on the line, pushed in
        {{0, 560}, {0, 40}, false},  // reaches the line exactly: not inside
        {{0, 590}, {0, -40}, false}, // moving away
        {{0, 610}, {0, 40}, false},  // starts inside: let through
        {{0, 620}, {0, -20}, false}, // inside, moving out
    };
    for (const Case& c : cases)
    {
        ParticleSystem s;
        s.AddPlane(Vector(0, 600), Vector(0, -1));
        Particle p(c.from.x, c.from.y);
        p.mVelocity = c.velocity;
        // Update has to come first, because it records the previous position that the collision
        // step compares with the new one.
        p.Update(1.0f);
        s.UpdateCollision(&p, 1.0f);
        EXPECT_EQ(p.mCollided, c.hit) << "from y " << c.from.y << " velocity " << c.velocity.y;
        if (c.hit)
        {
            // Whether the move ended at 630 or 640, the particle is put exactly on the line.
            EXPECT_FLOAT_EQ(p.mPosition.y, 600);
        }
    }
}

TEST(ParticleSystem, PlaneNormalsAreNormalisedAndAZeroNormalIsABrokenInvariant)
{
    ParticleSystem s;
    s.AddPlane(Vector(100, 0), Vector(-5, 0)); // a wall on the right, free side to the left
    EXPECT_EQ(s.GetPlaneCount(), 1);
    Particle p(90, 0);
    p.mVelocity = Vector(20, 0);
    s.Add(&p);
    s.Update(1.0f);
    EXPECT_TRUE(p.mCollided);
    // The plane was given a normal of length 5; the hit reports it with length 1. Unscaled, it
    // would distort both the push back and the bounce.
    EXPECT_EQ(p.mHitNormal, Vector(-1, 0));
    ExpectVectorNear(p.mPosition, Vector(100, 0));
    // The speed of 20 into the wall turns into -20 * 0.2 = -4. The vertical speed is a full second
    // of gravity, added after the bounce and so not damped by it.
    ExpectVectorNear(p.mVelocity, Vector(-4, 313.92f));

    s.ClearPlanes();
    EXPECT_EQ(s.GetPlaneCount(), 0);
    EXPECT_DEATH(s.AddPlane(Vector(0, 0), Vector::Zero), Report("normal != Vector::Zero"));
}

TEST(ParticleSystem, ACornerHitBouncesOffBothPlanes)
{
    ParticleSystem s;
    s.AddPlane(Vector(0, 600), Vector(0, -1)); // floor
    s.AddPlane(Vector(800, 0), Vector(-1, 0)); // right wall
    Particle p(790, 590);
    p.mVelocity = Vector(20, 20);
    p.mFriction = 0; // keep the arithmetic to the normal parts
    s.Add(&p);
    // Moves to (810, 610), beyond both planes.
    s.Update(1.0f);
    EXPECT_TRUE(p.mCollided);
    EXPECT_EQ(p.mHitNormal, Vector(-1, 0)); // the last surface hit
    ExpectVectorNear(p.mPosition, Vector(800, 600));
    // The floor turns (20, 20) into (20, -4), and the wall then turns that into (-4, -4). Each
    // plane works on the velocity the one before it left, and gravity comes last.
    ExpectVectorNear(p.mVelocity, Vector(-4, -4 + 313.92f));
}

TEST(ParticleSystem, TheOwnersColliderIsAskedAfterThePlanesAndBounces)
{
    ParticleSystem s;
    int asked = 0;
    // A ceiling at y = 0 that only the collider knows.
    s.SetCollider(
        [&asked](Particle& p, Vector* normal)
        {
            asked++;
            if (p.mPosition.y >= 0)
                return false;
            // The collider moves the particle out of the surface itself and reports the normal;
            // marking the hit and bouncing are left to the system.
            p.mPosition.y = 0;
            *normal = Vector(0, 1);
            return true;
        });
    Particle rising(5, 10), resting(50, 100);
    rising.mVelocity = Vector(0, -40);
    // Without gravity the final velocities show the bounce alone.
    rising.mGravityScale = 0;
    resting.mGravityScale = 0;
    s.Add(&rising);
    s.Add(&resting);
    s.Update(0.5f);
    // The collider is asked once for each particle in the step, including the one that hits
    // nothing.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(rising.mCollided);
    EXPECT_EQ(rising.mHitNormal, Vector(0, 1));
    ExpectVectorNear(rising.mPosition, Vector(5, 0));
    // The particle rose to 10 - 20 = -10, was set to 0, and keeps a fifth of its speed in the
    // other direction: 40 * 0.2 = 8.
    ExpectVectorNear(rising.mVelocity, Vector(0, 8));
    EXPECT_FALSE(resting.mCollided);
    EXPECT_EQ(resting.mPosition, Vector(50, 100));

    // Without the collider the particle passes.
    s.SetCollider(ParticleCollider());
    // The bounce left the particle moving down, so its upward speed is set again. An empty
    // collider is never called, and it goes from 0 to -20.
    rising.mVelocity = Vector(0, -40);
    s.Update(0.5f);
    ExpectVectorNear(rising.mPosition, Vector(5, -20));
}

TEST(ParticleSystem, AColliderReportingAZeroNormalIsABrokenInvariant)
{
    ParticleSystem s;
    s.SetCollider(
        [](Particle&, Vector* normal)
        {
            *normal = Vector::Zero;
            // Returning true promises a usable normal. The system checks it, since a hit without a
            // direction cannot be bounced.
            return true;
        });
    Particle p;
    s.Add(&p);
    EXPECT_DEATH(s.Update(0.1f), Report("hitNormal != Vector::Zero"));
}
