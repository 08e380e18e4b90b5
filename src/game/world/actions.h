// A unit's orders: walking a path, and working on (or fighting, or healing at) a target.
#pragma once

#include <vector>

#include "game/world/pathsearch.h"

class GameObject;

// Order kinds, stored in Action::mKind so that a unit can tell its orders apart.
enum
{
    ActionPathing = 1,  // a PathingAction
    ActionInteract = 2, // an InteractAction
};

// Interaction codes of InteractAction::mInteraction.
enum
{
    InteractUnlock = 1,
    InteractLock = 2,
    InteractBreak = 3,
    InteractFix = 4,
    InteractAttack = 5,
    InteractHeal = 6,
};

// The base of every order; a unit's queue owns its orders and destroys them when they end.
class Action
{
public:
    // Progress 0, duration 100, timer 0.
    explicit Action(int kind);
    virtual ~Action();

    int mKind;     // ActionPathing or ActionInteract
    int mProgress; // ticks of work done (door work only); the progress bar shows it
    int mDuration; // ticks of work needed
    float mTimer;  // seconds: stuck detection for paths, aiming for attacks
    // Seconds since the order last looked for its moving target; only an attack that follows
    // its target (an assist) uses it.
    float mFollowTimer = 0;
};

// Walking along tiles; made by Playable::MoveTo and by intruders heading for the secret.
class PathingAction : public Action
{
public:
    // Copies the path of the search (goal first, next tile last).
    explicit PathingAction(const std::vector<IVec>& path);

    std::vector<IVec> mPath; // goal first; the next tile to walk to is the last element
    // The intruder this walk approaches for an attack that follows its target (not owned; the
    // level keeps dead units allocated), or null for a walk to a fixed place.
    GameObject* mApproach = nullptr;
};

// Acting on a target; made by Playable::InteractWith and by intruders, carried out by
// Playable::HandleInteraction.
class InteractAction : public Action
{
public:
    // The duration follows from the code: 30 to lock or unlock, 360 to break, 480 to fix,
    // the default 100 otherwise.
    InteractAction(GameObject* target, int code);

    GameObject* mTarget; // not owned; the level keeps dead units allocated, so it stays valid
    int mInteraction;    // one of the Interact codes
    // An attack that follows its target: instead of ending when the target leaves its sight,
    // it walks after it (an assist; false in the designed game).
    bool mFollow = false;
};
