// The player's commands on the level screen: one tracked press, click versus drag, orders to
// the selected units, keys to the only selected unit, Escape, pausing (Space, focus loss), and
// moving on after a level ends.
#include <algorithm>

#include "app/system.h"
#include "core/options.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "game/screens/gamestate.h"
#include "game/world/gameobject.h"
#include "game/world/playable.h"

namespace
{
const float kClickDistance = 3;
} // namespace

namespace
{
// Two requests in one frame (Escape twice, or Escape and the release after a won last level)
// would break the System's one-pending-switch rule; the first request already does the job.
void ReturnToTitle(System* system)
{
    if (system->mNextState == nullptr)
        system->ChangeState(system->mIntroState);
}

// Game_PauseOnFocusLoss in the options: on unless it says 0 (or false). Read when the focus
// goes, so that a change made meanwhile by the options screen counts.
bool PauseOnFocusLoss()
{
    return options_GameSwitch("PauseOnFocusLoss", true);
}
} // namespace

void GameState::PointerDown(Pointer* pointer)
{
    if (mPressActive != 0)
        return;
    mPressActive = 1;
    mPressStart = pointer->position;
    mPressPointer = pointer;
    mPressPosition = pointer->position;
}

void GameState::PointerMoved(Pointer* pointer)
{
    // The selection box follows the pressing pointer. Its position is copied here because the
    // System deletes a pointer at its release, which need not end the tracked press.
    if (mPressActive == 1 && pointer == mPressPointer)
        mPressPosition = pointer->position;
}

void GameState::PointerUp(Pointer* pointer)
{
    if (mStatus == StatusFailed)
    {
        Restart();
        return;
    }
    if (mStatus == StatusWon)
    {
        if (mBackState != nullptr || mPlayPicture != nullptr)
        {
            if (mSystem->mNextState == nullptr)
                mSystem->ChangeState(mBackState != nullptr ? mBackState : mSystem->mIntroState);
        }
        else if (mLevel == kLastLevel)
            ReturnToTitle(mSystem);
        else
            LoadLevel(mLevel + 1);
        return;
    }
    if (mPressActive != 1)
        return;
    if (pointer == mPressPointer)
        mPressPosition = pointer->position;

    float d = (pointer->position - mPressStart).GetLength();
    if (d < kClickDistance)
    {
        Vector point = pointer->position - kMapOrigin;
        GameObject* target = PickObject(point);
        // With the spread assist, several units sent to the floor stand on tiles of their own.
        std::vector<IVec> spread;
        if (target == nullptr && mSelection.size() > 1 && mWorld.mAssists.spreadOnMove)
            spread = mWorld.FreeTilesAround(
                IVec(playable_TileOf(point.x), playable_TileOf(point.y)), mSelection.size());
        for (size_t i = 0; i < mSelection.size(); i++)
        {
            Playable* unit = mSelection[i];
            unit->ClearActions();
            if (target != nullptr)
                unit->InteractWith(target);
            else if (i < spread.size())
                unit->MoveTo(Vector(static_cast<float>(kTileSize * spread[i].x + kTileSize / 2),
                                    static_cast<float>(kTileSize * spread[i].y + kTileSize / 2)));
            else
                unit->MoveTo(point);
        }
        mPressActive = 0;
        return;
    }

    if (pointer != mPressPointer)
        return;
    mPressActive = 0;
    int px = static_cast<int>(pointer->position.x), py = static_cast<int>(pointer->position.y);
    int sx = static_cast<int>(mPressStart.x), sy = static_cast<int>(mPressStart.y);
    Vector min(static_cast<float>(std::min(px, sx) - kMapLeft),
               static_cast<float>(std::min(py, sy) - kMapTop));
    Vector max(static_cast<float>(std::max(px, sx) - kMapLeft),
               static_cast<float>(std::max(py, sy) - kMapTop));
    SelectPlayables(min, max);
}

void GameState::KeyDown(unsigned int modifiers, int key)
{
    if (key == Platform::KeyEscape)
    {
        if (mBackState != nullptr && mSystem->mNextState == nullptr)
            mSystem->ChangeState(mBackState);
        else
            ReturnToTitle(mSystem);
        return;
    }
    // Space pauses and resumes; it reaches no unit, so it works whatever the selection.
    if (key == Platform::KeySpace)
    {
        if (mStatus == StatusPlaying)
            mPaused = !mPaused;
        return;
    }
    if (mSelection.size() == 1)
        mSelection[0]->KeyDown(modifiers, key);
}

void GameState::KeyUp(unsigned int modifiers, int key)
{
    if (key == Platform::KeySpace) // the pause key reaches no unit
        return;
    if (mSelection.size() == 1)
        mSelection[0]->KeyUp(modifiers, key);
}

void GameState::FocusChanged(bool hasFocus)
{
    // Regaining the focus does not resume: the player may not be looking yet.
    if (!hasFocus && mStatus == StatusPlaying && PauseOnFocusLoss())
        mPaused = true;
}

void GameState::SelectPlayables(Vector min, Vector max)
{
    for (Playable* unit : mSelection)
        unit->UnSelect();
    mSelection.clear();
    for (GameObject* object : mObjects)
    {
        Playable* unit = dynamic_cast<Playable*>(object);
        if (unit == nullptr || !unit->CanSelect())
            continue;
        Vector c = unit->GetCenter();
        if (min.x < c.x && c.x < max.x && min.y < c.y && c.y < max.y)
        {
            mSelection.push_back(unit);
            unit->Select();
        }
    }
}

GameObject* GameState::PickObject(Vector point)
{
    return mWorld.PickObject(point);
}
