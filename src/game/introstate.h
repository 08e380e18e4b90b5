// PLACEHOLDER title screen until the real one is written: Escape quits.
#pragma once

#include "platform.h"
#include "state.h"

class IntroState : public State
{
public:
    explicit IntroState(System* system) : State(system) {}
    void Update(float) override {}
    void Draw() override {}
    void EnterState() override {}
    void LeaveState() override {}
    void PointerDown(Pointer*) override {}
    void PointerUp(Pointer*) override {}
    void PointerMoved(Pointer*) override {}
    void KeyDown(unsigned int, int key) override
    {
        if (key == Platform::KeyEscape)
            Platform::Quit();
    }
};
