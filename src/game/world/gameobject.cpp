// The base level object and the overlap test.
#include "game/world/gameobject.h"

#include "game/world/level.h"
#include "game/world/objectview.h"

GameObject::GameObject(Level* game, Vector position, Vector size)
    : mPosition(position), mDesiredPosition(position), mVelocity(), mSize(size), mGame(game),
      mRemoved(false)
{
}

namespace
{
// Objects destroyed in this process: while it stands still, no live object's address can have
// been handed to another object.
unsigned long sDestroyed = 0;
} // namespace

GameObject::~GameObject()
{
    sDestroyed++;
}

unsigned long gameobject_CountDestroyed()
{
    return sDestroyed;
}

void GameObject::Draw()
{
    if (mGame->mView != nullptr)
        mGame->mView->DrawObject(*this);
}

void GameObject::Tick() {}

bool GameObject::Collides(float, float, float)
{
    return false;
}

bool Overlaps(const GameObject* a, const GameObject* b)
{
    return (a->GetCenter() - b->GetCenter()).GetLength() < a->GetRadius() + b->GetRadius();
}
