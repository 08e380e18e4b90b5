// The abstract screen: every state (title, level, widget host) derives from it.
#pragma once

class System;
class Pointer;

class State
{
public:
    explicit State(System* system) : mSystem(system) {}
    virtual ~State() {}
    // Advances the state by the frame's time step.
    virtual void Update(float seconds) = 0;
    virtual void Draw() = 0;
    // Called when the state becomes current.
    virtual void EnterState() = 0;
    // Called when it stops being current, and at shutdown.
    virtual void LeaveState() = 0;
    virtual void PointerDown(Pointer* pointer) = 0;
    virtual void PointerUp(Pointer* pointer) = 0;
    virtual void PointerMoved(Pointer* pointer) = 0;
    // modifiers: bit 0 while shift is held; key: a program key code.
    virtual void KeyDown(unsigned int modifiers, int key) { (void)modifiers, (void)key; }
    virtual void KeyUp(unsigned int modifiers, int key) { (void)modifiers, (void)key; }
    // The window gained or lost the player's attention (input focus, or shown versus
    // iconified), after the frame's keys; called only when that changes. Default does nothing.
    virtual void FocusChanged(bool hasFocus) { (void)hasFocus; }

protected:
    System* mSystem; // not owned
};
