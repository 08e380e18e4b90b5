// Intruder decisions: whom to shoot, the walk toward the secret, and breaking locked doors
// when every route is shut.
#include "game/world/intruder.h"

#include <algorithm>

#include "core/platform.h"
#include "game/world/doors.h"
#include "game/world/level.h"
#include "game/world/objects.h"

namespace
{
const float kApproachDistance = 60; // an intruder stops about this far from its target

// Units of the squad that intruders go for; other types (intruders included) are left alone.
bool Hunted(const Playable* unit)
{
    return unit->mType == 0 || unit->mType == 1;
}

IVec TileUnder(Vector point)
{
    return IVec(playable_TileOf(point.x), playable_TileOf(point.y));
}
} // namespace

Intruder::Intruder(Level* state, Vector position, int type)
    : Playable(state, position, type), mScanTimer(0.0f), mBlockingDoors()
{
}

GameObject* Intruder::GetGoal()
{
    // The first secret in the live order; the kind index tells the classes apart.
    ObjectList<Secret> secrets = mGame->Secrets();
    return secrets.size() > 0 ? *secrets.begin() : nullptr;
}

std::vector<IVec> Intruder::CalculateAttackPath(IVec start, IVec goal)
{
    return pathsearch_FindAmongDoors(mGame->mImage, mGame->Doors().Get(), start, goal,
                                     &mBlockingDoors);
}

void Intruder::Tick()
{
    Playable::Tick();

    mScanTimer += kUnitTickSeconds;
    if (mScanTimer > 1.0f)
    {
        // Only door work is interrupted; walking and shooting go on undisturbed.
        if (!mActions.empty() && mActions.front()->mKind == ActionInteract &&
            static_cast<InteractAction*>(mActions.front())->mInteraction != InteractAttack)
        {
            Platform::LogInfo("Looking for guys");
            for (Playable* unit : mGame->Units())
            {
                if (!Hunted(unit))
                    continue;
                if (mGame->CanSee(GetCenter(), unit->GetCenter()))
                {
                    Platform::LogInfo("Can SEE");
                    ClearActions();
                    mActions.push_back(new InteractAction(unit, InteractAttack));
                    return;
                }
                Platform::LogInfo("Can't see");
            }
        }
        mScanTimer = static_cast<float>(-0.3 * playable_Random(1));
    }

    if (!mActions.empty())
        return;

    for (Playable* unit : mGame->Units())
    {
        if (!Hunted(unit) || !mGame->CanSee(GetCenter(), unit->GetCenter()))
            continue;
        ClearActions();
        Vector d = unit->GetCenter() - GetCenter();
        Vector n = d.GetNormalizedOrZero();
        int a = std::max(0, playable_ToInt(d.GetLength() - kApproachDistance));
        MoveTo(mPosition + n * static_cast<float>(a));
        if (mActions.empty())
            Platform::LogInfo("Failed to approach other guy");
        // Shoots from where it stands when it cannot get closer.
        mActions.push_back(new InteractAction(unit, InteractAttack));
        return;
    }

    // Without a secret there is nowhere to go: the intruder stays idle and waits for a unit
    // to come into sight.
    GameObject* goal = GetGoal();
    if (goal == nullptr)
        return;

    std::vector<IVec> path =
        CalculateAttackPath(TileUnder(GetCenter()), TileUnder(goal->GetCenter()));
    if (!path.empty())
    {
        ClearActions();
        mActions.push_back(new PathingAction(path));
    }
    else if (!mBlockingDoors.empty())
    {
        // The door queued first, possibly by an earlier search; emptying the queue lets the
        // next failed search record fresh doors.
        Door* door = mBlockingDoors.front();
        ClearActions();
        MoveTo(door->mPosition);
        mActions.push_back(new InteractAction(door, InteractBreak));
        mBlockingDoors.clear();
    }
}
