// Secrets, medkits, wall cameras and bullets: their rules and their pictures from the atlas.
#include "game/world/objects.h"

#include <GL/gl.h>
#include <cmath>

#include "core/platform.h"
#include "game/screens/gamestate.h"
#include "game/world/intruder.h"
#include "game/screens/leveleffects.h"
#include "game/world/playable.h"
#include "render/drawing.h"
#include "render/gprogram.h"

namespace
{
// An atlas region given in pixels of the 512 x 512 atlas.
Quad AtlasRegion(float left, float right, float top, float bottom)
{
    return Quad(top / 512, left / 512, right / 512, bottom / 512);
}

void DrawAtlasQuad(const TexRef& texture, Vector position, Vector size, const Quad& region)
{
    Quad positions(position, size);
    DrawTexturedQuad(*texture, &positions, &region);
}
} // namespace

Secret::Secret(GameState* game, int x, int y, int w, int h)
    : GameObject(game, Vector(32.0f * x, 32.0f * y), Vector(32.0f * w, 32.0f * h)),
      mTexture("tiles.png")
{
}

void Secret::Tick()
{
    // The touch circle is 20 units wider than the secret, its centre shifted by (10, 10).
    mSize += Vector(20, 20);
    for (Intruder* intruder : mGame->Intruders())
    {
        if (Overlaps(this, intruder))
            mGame->EndGame();
    }
    mSize -= Vector(20, 20);
}

void Secret::Draw()
{
    DrawAtlasQuad(mTexture, mPosition - Vector(10, 10), mSize + Vector(20, 20),
                  AtlasRegion(353, 415, 33, 95));
}

Medkit::Medkit(GameState* game, int x, int y)
    : GameObject(game, Vector(32.0f * x, 32.0f * y), Vector(32, 32)), mTexture("tiles.png")
{
}

void Medkit::Draw()
{
    DrawAtlasQuad(mTexture, mPosition, mSize, AtlasRegion(128, 160, 32, 64));
}

Camera::Camera(GameState* game, Vector position, int mount)
    : GameObject(game, position, Vector(1, 1)), mMount(mount), mFacing(), mSweep(0),
      mTexture("tiles.png")
{
    Vector p = position;
    switch (mount)
    {
    case 1:
        p += Vector(-7, 16);
        mFacing = Vector(1, 0);
        break;
    case 2:
        p += Vector(39, 16);
        mFacing = Vector(-1, 0);
        break;
    case 3:
        p += Vector(16, 39);
        mFacing = Vector(0, -1);
        break;
    case 4:
        p += Vector(16, -7);
        mFacing = Vector(0, 1);
        break;
    default:
        break;
    }
    mPosition = p;
    mDesiredPosition = p;
}

void Camera::Tick()
{
    // Taken from the clock, not accumulated: every camera swings in step.
    mSweep = static_cast<float>(sin(Platform::GetSeconds() / 6));
}

void Camera::Draw()
{
    GameObject::Draw();

    Vector p = mPosition, f = mFacing;
    Vector lf = f.GetLeftHandNormal(), rf = f.GetRightHandNormal();
    float s = mSweep;
    Vector g(f.x * cosf(s) - f.y * sinf(s), f.x * sinf(s) + f.y * cosf(s));
    Vector lg = g.GetLeftHandNormal(), rg = g.GetRightHandNormal();
    Vector o = p + f * 4;

    Vector vertices[12] = {
        p + lf * 4 + f * 6, p + rf * 4,         p + lf * 4,         p + rf * 4 + f * 6,
        p + rf * 4,         p + lf * 4 + f * 6, o + lg * 2 + g * 8, o + rg * 2,
        o + lg * 2,         o + rg * 2 + g * 8, o + rg * 2,         o + lg * 2 + g * 8,
    };
    Vector texCoords[12] = {
        {104.5f, 33.5f}, {111.5f, 38.5f}, {104.5f, 38.5f}, {111.5f, 33.5f},
        {111.5f, 38.5f}, {104.5f, 33.5f}, {113, 33},       {116, 40},
        {113, 40},       {116, 33},       {116, 40},       {113, 33},
    };
    for (Vector& t : texCoords)
        t = t / 512;
    DrawTexturedTriangles(*mTexture, vertices, texCoords, 12);

    // A faint light that fades toward its far edge under premultiplied blending.
    Vector t = o + g * 8;
    Vector cone[3] = {t, t + g * 200 + lg * 50, t + g * 200 + rg * 50};
    float colors[12] = {0.1f, 0.1f, 0.1f, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0};
    DrawShadedTriangles(cone, colors, 3);
}

Bullet::Bullet(GameState* game, Vector position, Vector direction, int side)
    : GameObject(game, position, Vector(3, 3)), mSide(side), mDirection(direction),
      mTexture("tiles.png")
{
}

void Bullet::Tick()
{
    if (mRemoved)
        return;
    mDesiredPosition += mDirection * 3;
    // Side 1 (the intruders') hits any unit, side 2 (the squad's) intruders only: the first one
    // in list order that the bullet overlaps.
    if (mSide == 1)
    {
        for (Playable* unit : mGame->Units())
        {
            if (Overlaps(unit, this))
            {
                unit->Damage(5);
                mRemoved = true;
                mGame->mEffects->UnitHit(GetCenter(), mDirection);
                return;
            }
        }
    }
    else if (mSide == 2)
    {
        for (Intruder* unit : mGame->Intruders())
        {
            if (Overlaps(unit, this))
            {
                unit->Damage(5);
                mRemoved = true;
                mGame->mEffects->UnitHit(GetCenter(), mDirection);
                return;
            }
        }
    }
    if (mGame->Collides(this, mDesiredPosition, false))
    {
        mRemoved = true;
        mGame->mEffects->Ricochet(GetCenter(), mDirection, SurfaceNormal());
    }
}

Vector Bullet::SurfaceNormal() const
{
    // From the tiles the centre crosses into: a change of column is a vertical surface, of row
    // a horizontal one; within one tile (a door's frame or leaf), the main axis of flight.
    Vector from = GetCenter(), to = mDesiredPosition + mSize / 2;
    int fx = static_cast<int>(from.x / 32), fy = static_cast<int>(from.y / 32);
    int tx = static_cast<int>(to.x / 32), ty = static_cast<int>(to.y / 32);
    Vector d = to - from;
    Vector alongX(d.x > 0 ? -1.0f : 1.0f, 0), alongY(0, d.y > 0 ? -1.0f : 1.0f);
    if (fx != tx && fy == ty)
        return alongX;
    if (fy != ty && fx == tx)
        return alongY;
    if (fx != tx && fy != ty)
        return Solid(mGame->Clr(tx, fy)) ? alongX : alongY;
    return std::fabs(d.x) > std::fabs(d.y) ? alongX : alongY;
}

void Bullet::Draw()
{
    DrawAtlasQuad(mTexture, mPosition, Vector(2, 5), AtlasRegion(107, 109, 44, 49));
}
