// What units do to other objects: turning a click on a door, an intruder or a medkit into
// orders, and carrying out door work, shooting and healing tick by tick.
#include <algorithm>

#include "core/platform.h"
#include "game/world/doors.h"
#include "game/world/intruder.h"
#include "game/world/level.h"
#include "game/world/objects.h"
#include "game/world/playable.h"

namespace
{
const float kAimSeconds = 0.33f; // aiming time before the first shot
const float kShotSeconds = 0.2f; // taken off the aiming timer per shot
const float kMuzzle = 20.0f;     // bullets start this far ahead of the shooter's centre
const int kSideIntruder = 1;
const int kSideSquad = 2;
} // namespace

void Playable::InteractWith(GameObject* target)
{
    if (Door* door = dynamic_cast<Door*>(target))
    {
        // The goal is the door's own tile: the search may end on it even while it is locked.
        if (door->IsBroken())
        {
            // Only the engineer type can fix; the others do not even walk there.
            if (mType != 1)
                return;
            ClearActions();
            MoveTo(door->mPosition);
            if (!mActions.empty())
                mActions.push_back(new InteractAction(door, InteractFix));
            return;
        }
        ClearActions();
        MoveTo(door->mPosition);
        if (!mActions.empty())
            mActions.push_back(
                new InteractAction(door, door->IsLocked() ? InteractUnlock : InteractLock));
        return;
    }

    if (dynamic_cast<Intruder*>(target) != nullptr)
    {
        Platform::LogInfo("Attack intruder");
        ClearActions();
        Vector d = target->GetCenter() - GetCenter();
        Vector n = d.GetNormalizedOrZero();
        int a = std::max(0, playable_ToInt(d.GetLength() - 10));
        MoveTo(mPosition + n * static_cast<float>(a));
        if (mActions.empty())
            Platform::LogInfo("Failed to approach other guy");
        // Queued either way: a unit that cannot get closer still shoots whenever it can see.
        mActions.push_back(new InteractAction(target, InteractAttack));
        return;
    }

    if (Medkit* medkit = dynamic_cast<Medkit*>(target))
    {
        ClearActions();
        MoveTo(medkit->mPosition);
        if (!mActions.empty())
            mActions.push_back(new InteractAction(medkit, InteractHeal));
    }
    // Anything else gives no order; the caller has already cleared the queue.
}

void Playable::HandleInteraction(InteractAction* order)
{
    // Read before this tick's increment: the door changes on the tick after progress passes
    // the duration, and the order ends in that same tick.
    bool done = order->mProgress > order->mDuration;

    if (Door* door = dynamic_cast<Door*>(order->mTarget))
    {
        order->mProgress += 1;
        switch (order->mInteraction)
        {
        case InteractUnlock:
            if (!door->IsLocked())
                done = true;
            else if (done)
                door->TryUnlock();
            break;
        case InteractLock:
            if (door->IsLocked())
                done = true;
            else if (done)
                door->TryLock();
            break;
        case InteractBreak:
            if (door->IsBroken())
                done = true;
            else if (done)
            {
                door->Break();
                mGame->mEvents->DoorBroken(door->GetCenter());
            }
            break;
        case InteractFix:
            if (!door->IsBroken())
                done = true;
            else if (done)
            {
                door->Fix();
                mGame->mEvents->DoorFixed(door->GetCenter());
            }
            break;
        default:
            break;
        }
    }

    Playable* unit = dynamic_cast<Playable*>(order->mTarget);
    if (unit != nullptr && order->mInteraction == InteractAttack)
    {
        // No pursuit: a target that dies or leaves the line of sight ends the attack.
        if (unit->IsDead())
            done = true;
        else if (!mGame->CanSee(GetCenter(), unit->GetCenter()))
            done = true;
        else
        {
            order->mTimer += kUnitTickSeconds;
            if (order->mTimer <= kAimSeconds)
            {
                // Tick copies this into mFacing next time, so shots follow the aim.
                mVelocity = (unit->GetCenter() - GetCenter()).GetNormalizedOrZero();
            }
            else
            {
                int side = dynamic_cast<Intruder*>(this) != nullptr ? kSideIntruder : kSideSquad;
                mGame->SpawnNext(new Bullet(mGame, GetCenter() + mFacing * kMuzzle, mFacing, side));
                mGame->mEvents->Shot(GetCenter() + mFacing * (kMuzzle - 6.0f), mFacing);
                while (order->mTimer > kShotSeconds)
                    order->mTimer -= kShotSeconds;
            }
        }
    }

    if (dynamic_cast<Medkit*>(order->mTarget) != nullptr && order->mInteraction == InteractHeal)
    {
        if (mHealth >= 100)
            done = true;
        else
            mHealth += 1;
    }

    if (done)
        FinishAction(order);
}
