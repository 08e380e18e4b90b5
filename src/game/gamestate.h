// PLACEHOLDER level screen until the level state is written: draws nothing.
#pragma once

#include "state.h"

class GameState : public State
{
public:
    explicit GameState(System* system) : State(system) {}
    void Update(float) override {}
    void Draw() override {}
    void EnterState() override {}
    void LeaveState() override {}
    void PointerDown(Pointer*) override {}
    void PointerUp(Pointer*) override {}
    void PointerMoved(Pointer*) override {}
};
