// Test helper: a screen that does nothing, standing in for the title or any other screen that
// a screen under test switches to.
#pragma once

#include "core/state.h"

class StubState : public State
{
public:
    using State::State;
    void Update(float) override {}
    void Draw() override {}
    void EnterState() override {}
    void LeaveState() override {}
    void PointerDown(Pointer*) override {}
    void PointerUp(Pointer*) override {}
    void PointerMoved(Pointer*) override {}
};
