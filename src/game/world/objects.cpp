// Secrets, medkits, wall cameras and bullets: their rules.
#include "game/world/objects.h"

#include <cmath>

#include "core/platform.h"
#include "game/world/intruder.h"
#include "game/world/level.h"
#include "game/world/objectview.h"
#include "game/world/playable.h"

Secret::Secret(Level* game, int x, int y, int w, int h)
    : GameObject(game, Vector(32.0f * x, 32.0f * y), Vector(32.0f * w, 32.0f * h))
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
    if (mGame->mView != nullptr)
        mGame->mView->DrawSecret(*this);
}

Medkit::Medkit(Level* game, int x, int y)
    : GameObject(game, Vector(32.0f * x, 32.0f * y), Vector(32, 32))
{
}

void Medkit::Draw()
{
    if (mGame->mView != nullptr)
        mGame->mView->DrawMedkit(*this);
}

Camera::Camera(Level* game, Vector position, int mount)
    : GameObject(game, position, Vector(1, 1)), mMount(mount), mFacing(), mSweep(0)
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
    if (mGame->mView != nullptr)
        mGame->mView->DrawCamera(*this);
}

Bullet::Bullet(Level* game, Vector position, Vector direction, int side)
    : GameObject(game, position, Vector(3, 3)), mSide(side), mDirection(direction)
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
                mGame->mEvents->UnitHit(GetCenter(), mDirection);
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
                mGame->mEvents->UnitHit(GetCenter(), mDirection);
                return;
            }
        }
    }
    if (mGame->Collides(this, mDesiredPosition, false))
    {
        mRemoved = true;
        mGame->mEvents->Ricochet(GetCenter(), mDirection, SurfaceNormal());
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
    if (mGame->mView != nullptr)
        mGame->mView->DrawBullet(*this);
}
