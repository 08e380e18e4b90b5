// A unit's orders: the common counters and the durations of the interaction codes.
#include "game/world/actions.h"

Action::Action(int kind) : mKind(kind), mProgress(0), mDuration(100), mTimer(0.0f) {}

Action::~Action() {}

PathingAction::PathingAction(const std::vector<IVec>& path) : Action(ActionPathing), mPath(path) {}

InteractAction::InteractAction(GameObject* target, int code)
    : Action(ActionInteract), mTarget(target), mInteraction(code)
{
    switch (code)
    {
    case InteractUnlock:
    case InteractLock:
        mDuration = 30;
        break;
    case InteractBreak:
        mDuration = 360;
        break;
    case InteractFix:
        mDuration = 480;
        break;
    default:
        // Attacks and healing end by their own tests, not by the duration.
        break;
    }
}
