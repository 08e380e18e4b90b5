// Doors: opening for nearby units, the frame that blocks an open door's sides, their picture
// and status lights; entry doors that stay shut and let an intruder in every 600 ticks.
#include "game/world/doors.h"

#include <algorithm>

#include "game/world/intruder.h"
#include "game/world/level.h"
#include "game/world/objectview.h"
#include "game/world/playable.h"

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

Door::Door(Level* game, int x, int y, int orientation)
    : GameObject(game, Vector(32.0f * x, 32.0f * y), Vector(32, 32)), mOrientation(orientation),
      mOpening(0), mLocked(true), mBroken(false)
{
}

void Door::Tick()
{
    // A closed door that nobody may open stays as it is: most doors of a level, most of the time.
    if (mOpening == 0 && mLocked && !mBroken)
        return;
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
        mGame->mEvents->DoorOpened(c, mOrientation == OrientationHorizontal);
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
    if (mGame->mView != nullptr)
        mGame->mView->DrawDoor(*this);
}

EntryDoor::EntryDoor(Level* game, int x, int y, int orientation)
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
        mGame->mEvents->IntruderIn(GetCenter() + Vector(0, -20));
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
