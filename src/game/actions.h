// A unit's orders: walking a path, and working on (or fighting, or healing at) a target.
#pragma once

#include <vector>

#include "pathsearch.h"

class GameObject;

enum
{
    ActionPathing = 1,
    ActionInteract = 2,
};

enum
{
    InteractUnlock = 1,
    InteractLock = 2,
    InteractBreak = 3,
    InteractFix = 4,
    InteractAttack = 5,
    InteractHeal = 6,
};

class Action
{
public:
    explicit Action(int kind);
    virtual ~Action();

    int mKind;     // ActionPathing or ActionInteract
    int mProgress; // ticks of work done (door work only)
    int mDuration; // ticks of work needed
    float mTimer;  // seconds: stuck detection for paths, aiming for attacks
};

class PathingAction : public Action
{
public:
    explicit PathingAction(const std::vector<IVec>& path);

    std::vector<IVec> mPath; // goal first; the next tile to walk to is the last element
};

class InteractAction : public Action
{
public:
    // The duration follows from the code: 30 to lock or unlock, 360 to break, 480 to fix.
    InteractAction(GameObject* target, int code);

    GameObject* mTarget; // not owned
    int mInteraction;
};
