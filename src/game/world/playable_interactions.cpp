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
const float kFollowSeconds = 0.5f; // a following attack looks for its target this often
// An idle unit returns fire at intruders within seven tiles (world units between centres);
// farther ones are left to the player's orders, so that a squad left alone still loses.
const float kReturnFireRange = 224.0f;
} // namespace

Vector Playable::ApproachPoint(const GameObject* target) const
{
    Vector d = target->GetCenter() - GetCenter();
    Vector n = d.GetNormalizedOrZero();
    int a = std::max(0, playable_ToInt(d.GetLength() - 10));
    return mPosition + n * static_cast<float>(a);
}

bool Playable::PlanApproach(GameObject* target, std::vector<IVec>* path)
{
    // The designed approach point when a unit can stand there; it lies on the straight line
    // to the target and may fall into a wall (the search then leads only up to the wall), so
    // the target's own tile is the second choice.
    Vector point = ApproachPoint(target), t = target->GetCenter();
    IVec start(playable_TileOf(mPosition.x + 16), playable_TileOf(mPosition.y + 16));
    IVec goal(playable_TileOf(point.x), playable_TileOf(point.y));
    IVec own(playable_TileOf(t.x), playable_TileOf(t.y));
    if (!mGame->IsFreeTile(goal.x, goal.y))
        goal = own;
    *path = CalculatePath(start, goal);
    if (path->empty() && goal != own)
        *path = CalculatePath(start, own);
    return !path->empty();
}

void Playable::ReturnFire()
{
    if (!mGame->mAssists.squadReturnsFire || !mActions.empty() ||
        dynamic_cast<Intruder*>(this) != nullptr)
        return;
    if (mSelected && (mMoveLeft || mMoveRight || mMoveUp || mMoveDown))
        return;
    Intruder* nearest = nullptr;
    float best = 0;
    Vector c = GetCenter();
    for (Intruder* intruder : mGame->Intruders())
    {
        if (intruder->IsDead() || intruder->mRemoved)
            continue;
        float d = (intruder->GetCenter() - c).GetLength();
        if (d > kReturnFireRange)
            continue;
        if ((nearest == nullptr || d < best) && mGame->CanSee(c, intruder->GetCenter()))
        {
            nearest = intruder;
            best = d;
        }
    }
    // The designed attack, without the walk: it aims, fires in the designed rhythm and ends
    // when the target falls or leaves the sight.
    if (nearest != nullptr)
        mActions.push_back(new InteractAction(nearest, InteractAttack));
}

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
        MoveTo(ApproachPoint(target));
        if (mActions.empty())
            Platform::LogInfo("Failed to approach other guy");
        // Queued either way: a unit that cannot get closer still shoots whenever it can see.
        InteractAction* attack = new InteractAction(target, InteractAttack);
        if (mGame->mAssists.attackFollowsTarget && dynamic_cast<Intruder*>(this) == nullptr)
        {
            attack->mFollow = true;
            if (!mActions.empty())
                static_cast<PathingAction*>(mActions.front())->mApproach = target;
        }
        mActions.push_back(attack);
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
        {
            // A following attack walks after its target instead of ending, looking for a way
            // at most every half second.
            if (!order->mFollow)
                done = true;
            else
            {
                order->mFollowTimer += kUnitTickSeconds;
                std::vector<IVec> path;
                if (order->mFollowTimer >= kFollowSeconds && PlanApproach(unit, &path))
                {
                    order->mFollowTimer = 0;
                    order->mTimer = 0;
                    PathingAction* walk = new PathingAction(path);
                    walk->mApproach = unit;
                    mActions.push_front(walk);
                    return;
                }
                if (order->mFollowTimer >= kFollowSeconds)
                    order->mFollowTimer = 0;
            }
        }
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
