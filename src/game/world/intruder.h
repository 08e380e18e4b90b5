// The opposing units: they hunt the squad, break locked doors and make for the secret.
#pragma once

#include <deque>
#include <vector>

#include "game/world/playable.h"

class Door;

class Intruder : public Playable
{
public:
    // An idle intruder; entry doors make them with type 2.
    Intruder(Level* state, Vector position, int type);

    // The unit's own tick, then the decisions: the periodic look-around while breaking a
    // door, and, when idle, attacking a visible unit, walking toward the secret or breaking
    // the first door that blocked the way.
    void Tick() override;
    // Intruders are never selected by the player.
    bool CanSelect() override { return false; }

    // The first secret of the level, or null.
    GameObject* GetGoal();
    // The path search that also records the locked doors that stopped it in mBlockingDoors.
    std::vector<IVec> CalculateAttackPath(IVec start, IVec goal);

    float mScanTimer;                 // seconds toward the next look-around while busy
    std::deque<Door*> mBlockingDoors; // of Door*, not owned; emptied after each break order
};
