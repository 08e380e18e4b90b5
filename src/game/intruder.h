// The opposing units: they hunt the squad, break locked doors and make for the secret.
#pragma once

#include <deque>

#include "playable.h"

class Door;
class Secret;

class Intruder : public Playable
{
public:
    Intruder(GameState* state, Vector position, int type);

    void Tick() override;
    bool CanSelect() override { return false; }

    // The first secret of the level, or null.
    GameObject* GetGoal();
    // The path search that also records the locked doors that stopped it.
    std::vector<IVec> CalculateAttackPath(IVec start, IVec goal);

    float mScanTimer;
    std::deque<Door*> mBlockingDoors; // of Door*, not owned
};
