// A unit on the map: its state, the order queue, path following, keyboard steering, the idle
// look-around, separation from other units and its picture.
#include "game/world/playable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/platform.h"
#include "core/vkassert.h"
#include "game/world/intruder.h"
#include "game/world/level.h"
#include "game/world/objectview.h"

const float kUnitTickSeconds = 0.016666668f;

namespace
{
const Vector kUnitSize(22, 22);
const float kMaxSteer = 3.0f;    // keyboard speed limit per axis, world units per tick
const int kWalkSpeed = 3;        // path following, world units per tick
const float kSeparation = 13.0f; // units closer than this shove each other apart
// A walk that follows its target: how often it looks again, and how near (world units between
// centres) counts as arrived: a walk ends within a tile of its goal, which lies 10 short of
// the target.
const float kFollowSeconds = 0.5f;
const float kApproachReach = 42.0f;
// The letter keys of the movement flags; the letters a to z have consecutive codes.
const int kKeyA = Platform::KeyA;
const int kKeyD = Platform::KeyA + ('d' - 'a');
const int kKeyS = Platform::KeyA + ('s' - 'a');
const int kKeyW = Platform::KeyA + ('w' - 'a');

float Clamp(float v, float lo, float hi)
{
    return std::max(lo, std::min(hi, v));
}
} // namespace

double playable_Random(double k)
{
    return rand() / 2147483648.0 * k;
}

namespace
{
const float kFarInt = 1073741824.0f; // 2^30
} // namespace

int playable_TileOf(float world)
{
    float t = world / 32;
    if (std::isnan(t))
        return -1;
    return playable_ToInt(t);
}

int playable_ToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= kFarInt)
        return static_cast<int>(kFarInt);
    if (value <= -kFarInt)
        return -static_cast<int>(kFarInt);
    return static_cast<int>(value);
}

Playable::Playable(Level* state, Vector position, int type)
    : GameObject(state, position, kUnitSize), mHealth(100), mFacing(0, 1), mMoveLeft(false),
      mMoveRight(false), mMoveUp(false), mMoveDown(false), mSelected(false), mType(type),
      mActions(), mIdleTimer(static_cast<float>(playable_Random(10))),
      mIdleTurn(static_cast<float>(playable_Random(1)))
{
}

Playable::~Playable()
{
    ClearActions();
}

bool Playable::CanSelect()
{
    return true;
}

void Playable::Damage(int amount)
{
    mHealth -= amount;
    if (mHealth < 0)
        mHealth = 0;
}

void Playable::UnSelect()
{
    mSelected = false;
    mMoveLeft = mMoveRight = mMoveUp = mMoveDown = false;
}

void Playable::ClearActions()
{
    while (!mActions.empty())
    {
        delete mActions.front();
        mActions.pop_front();
    }
}

void Playable::FinishAction(Action* order)
{
    VK_ASSERT(!mActions.empty() && mActions.front() == order);
    delete order;
    mActions.pop_front();
}

bool* Playable::MovementFlag(int key)
{
    switch (key)
    {
    case Platform::KeyLeft:
    case kKeyA:
        return &mMoveLeft;
    case Platform::KeyRight:
    case kKeyD:
        return &mMoveRight;
    case Platform::KeyUp:
    case kKeyW:
        return &mMoveUp;
    case Platform::KeyDown:
    case kKeyS:
        return &mMoveDown;
    default:
        return nullptr;
    }
}

void Playable::KeyDown(unsigned int, int key)
{
    // Keyboard steering overrides any order, whatever the key.
    ClearActions();
    if (bool* flag = MovementFlag(key))
        *flag = true;
}

void Playable::KeyUp(unsigned int, int key)
{
    if (bool* flag = MovementFlag(key))
        *flag = false;
}

std::vector<IVec> Playable::CalculatePath(IVec start, IVec goal)
{
    return pathsearch_FindAmongDoors(mGame->mImage, mGame->Doors().Get(), start, goal, nullptr);
}

void Playable::MoveTo(Vector point)
{
    // The start uses a fixed offset of 16, not half the unit's size.
    IVec start(playable_TileOf(mPosition.x + 16), playable_TileOf(mPosition.y + 16));
    IVec goal(playable_TileOf(point.x), playable_TileOf(point.y));
    std::vector<IVec> path = CalculatePath(start, goal);
    if (!path.empty())
        mActions.push_back(new PathingAction(path));
}

bool Playable::FollowTarget(PathingAction* order)
{
    // Every half second the walk looks at its target again: a fallen target, or one in sight
    // and near, ends the walk (the attack behind it takes over); otherwise the walk heads for
    // where the target is now.
    order->mFollowTimer += kUnitTickSeconds;
    if (order->mFollowTimer < kFollowSeconds)
        return false;
    order->mFollowTimer = 0;
    Playable* target = static_cast<Playable*>(order->mApproach);
    Vector c = GetCenter(), t = target->GetCenter();
    if (target->IsDead() || ((t - c).GetLength() <= kApproachReach && mGame->CanSee(c, t)))
    {
        FinishAction(order);
        return true;
    }
    std::vector<IVec> path;
    if (PlanApproach(target, &path))
    {
        order->mPath = path;
        order->mTimer = 0;
    }
    return false;
}

void Playable::HandlePathing(PathingAction* order)
{
    order->mTimer += kUnitTickSeconds;
    if (order->mApproach != nullptr && FollowTarget(order))
        return;
    if (order->mPath.empty())
    {
        FinishAction(order);
        return;
    }
    if (order->mTimer > 2.0f)
    {
        // No waypoint reached for two seconds: plan again from here to the same goal.
        Vector center = mPosition + mSize / 2;
        IVec here(playable_TileOf(center.x), playable_TileOf(center.y));
        Platform::LogInfo("Recalculating path");
        IVec goal = order->mPath[0];
        order->mPath = CalculatePath(here, goal);
        order->mTimer = 0;
        return;
    }

    IVec waypoint = order->mPath.back();
    Vector aim = Vector(32.0f * waypoint.x, 32.0f * waypoint.y) + Vector(16, 16) - mSize / 2;
    Vector d = aim - mPosition;
    Vector dir = d.GetNormalizedOrZero();
    mVelocity = dir;
    float distance = d.GetLength();
    if (distance < 12 || (order->mPath.size() == 1 && distance < 32))
    {
        order->mPath.pop_back();
        // Two to three seconds before the next re-planning.
        order->mTimer = static_cast<float>(-playable_Random(1));
        return;
    }
    float step = static_cast<float>(std::min(static_cast<int>(distance), kWalkSpeed));
    mDesiredPosition += dir * step;
}

void Playable::Tick()
{
    if (mHealth == 0 && !mRemoved)
    {
        mRemoved = true;
        mGame->mEvents->UnitDown(GetCenter(), dynamic_cast<Intruder*>(this) != nullptr);
    }
    if (mVelocity.GetLength() > 0)
        mFacing = mVelocity;
    mVelocity *= 0.8f;

    ReturnFire();
    if (!mActions.empty())
    {
        Action* front = mActions.front();
        if (front->mKind == ActionPathing)
            HandlePathing(static_cast<PathingAction*>(front));
        else if (front->mKind == ActionInteract)
            HandleInteraction(static_cast<InteractAction*>(front));
    }

    if (mActions.empty() && mSelected)
    {
        // Runs with no key held too, so a released unit glides to a stop.
        if (mMoveLeft)
            mVelocity.x -= 1;
        if (mMoveRight)
            mVelocity.x += 1;
        if (mMoveUp)
            mVelocity.y -= 1;
        if (mMoveDown)
            mVelocity.y += 1;
        mVelocity.x = Clamp(mVelocity.x, -kMaxSteer, kMaxSteer);
        mVelocity.y = Clamp(mVelocity.y, -kMaxSteer, kMaxSteer);
        mDesiredPosition = mPosition + mVelocity;
    }
    else if (mActions.empty())
    {
        mIdleTimer += kUnitTickSeconds;
        if (mIdleTimer > 10.0f && mIdleTimer < 10.3f)
        {
            float a = (mIdleTurn - 0.5f) * 0.2f;
            float c = cosf(a);
            float s = sinf(a);
            mFacing = Vector(mFacing.x * c - mFacing.y * s, mFacing.x * s + mFacing.y * c);
        }
        else if (mIdleTimer > 10.0f)
        {
            mIdleTimer = static_cast<float>(playable_Random(3));
            mIdleTurn = static_cast<float>(playable_Random(1));
        }
    }

    // Units never block each other; they shove each other aside instead.
    for (Playable* other : mGame->Units())
    {
        if (other == this)
            continue;
        Vector d = mDesiredPosition - other->mPosition;
        float distance = d.GetLength();
        if (distance < kSeparation)
        {
            Vector push = d.GetNormalizedOrZero() * (13.5f - distance) * 0.5f;
            other->mDesiredPosition -= push;
            mDesiredPosition += push;
        }
    }
}

void Playable::Draw()
{
    if (mGame->mView != nullptr)
        mGame->mView->DrawPlayable(*this);
}
