// Doors: opening for nearby units, the frame that blocks an open door's sides, their picture
// and status lights; entry doors that stay shut and let an intruder in every 600 ticks.
#include "game/world/doors.h"

#include <GL/gl.h>
#include <algorithm>

#include "game/screens/gamestate.h"
#include "game/world/intruder.h"
#include "game/screens/leveleffects.h"
#include "game/world/playable.h"
#include "render/drawing.h"
#include "render/gprogram.h"

namespace
{
const float kTickSeconds = 0.016666668f;

bool InsideTile(const GameObject* door, float x, float y, float* dx, float* dy)
{
    *dx = x - door->mPosition.x;
    *dy = y - door->mPosition.y;
    return !(*dx < 0 || *dx >= 32 || *dy < 0 || *dy >= 32);
}
} // namespace

Door::Door(GameState* game, int x, int y, int orientation)
    : GameObject(game, Vector(32.0f * x, 32.0f * y), Vector(32, 32)), mTexture("tiles.png"),
      mOrientation(orientation), mOpening(0), mLocked(true), mBroken(false)
{
}

void Door::Tick()
{
    Vector c = GetCenter();
    bool open = mBroken;
    if (!mLocked || mBroken)
    {
        for (Playable* unit : mGame->Units())
        {
            if ((c - unit->GetCenter()).GetLength() < 24)
                open = true;
        }
    }
    if (mOpening == 1 && open)
    {
        mGame->mDoorSound.Play();
        mGame->mEffects->DoorOpened(c, mOrientation == OrientationHorizontal);
    }
    mOpening = open ? std::min(mOpening + 1, 7) : std::max(mOpening - 1, 0);
}

bool Door::Collides(float x, float y, float)
{
    float dx, dy;
    if (!InsideTile(this, x, y, &dx, &dy))
        return false;
    if (mOpening == 0)
        return true;
    // An open door still has its frame: only the middle of the passage is free.
    if (mOrientation == OrientationHorizontal)
        return dx < 9 || dx > 23;
    return dy < 9 || dy > 23;
}

void Door::Draw()
{
    Vector p = mPosition;
    Vector q = mPosition + mSize;
    Vector vertices[6];
    if (mOrientation == OrientationHorizontal)
    {
        Vector v[6] = {{p.x, p.y}, {q.x, q.y}, {p.x, q.y}, {q.x, p.y}, {q.x, q.y}, {p.x, p.y}};
        std::copy(v, v + 6, vertices);
    }
    else
    {
        // The same texture coordinates land a quarter turn clockwise: the picture stands in a
        // vertical wall.
        Vector v[6] = {{q.x, p.y}, {p.x, q.y}, {p.x, p.y}, {q.x, q.y}, {p.x, q.y}, {q.x, p.y}};
        std::copy(v, v + 6, vertices);
    }
    int cell = 16 * mOpening + 18;
    float c = static_cast<float>(cell % 16), r = static_cast<float>(cell / 16);
    Vector texCoords[6] = {
        {c / 16, r / 16},       {(c + 1) / 16, (r + 1) / 16}, {c / 16, (r + 1) / 16},
        {(c + 1) / 16, r / 16}, {(c + 1) / 16, (r + 1) / 16}, {c / 16, r / 16}};
    DrawTexturedTriangles(*mTexture, vertices, texCoords, 6);

    Color light = mBroken ? Color::Orange : (!mLocked ? Color::Green : Color::Red);
    if (mOrientation == OrientationHorizontal)
    {
        DrawFilledRect(mPosition + Vector(0, 9), Vector(3, 4), light);
        DrawFilledRect(mPosition + Vector(29, 19), Vector(3, 4), light);
    }
    else
    {
        DrawFilledRect(mPosition + Vector(9, 0), Vector(4, 3), light);
        DrawFilledRect(mPosition + Vector(19, 29), Vector(4, 3), light);
    }
}

EntryDoor::EntryDoor(GameState* game, int x, int y, int orientation)
    : Door(game, x, y, orientation), mSpawnTimer(0)
{
    mLocked = true;
}

void EntryDoor::Tick()
{
    mLocked = true;
    mSpawnTimer += kTickSeconds;
    if (mSpawnTimer > 10)
    {
        // Intruders always step out on the upper side.
        mGame->SpawnNext(new Intruder(mGame, GetCenter() + Vector(0, -32), 2));
        mGame->mEffects->IntruderIn(GetCenter() + Vector(0, -20));
        mSpawnTimer = 0;
    }
}

bool EntryDoor::Collides(float x, float y, float)
{
    float dx, dy;
    return InsideTile(this, x, y, &dx, &dy);
}

void EntryDoor::Draw()
{
    mLocked = true;
    Door::Draw();
}
