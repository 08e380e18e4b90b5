// Pointer records: construction and the check that none dies while pressed.
#include "pointer.h"

#include "vkassert.h"

Pointer::Pointer() : userObject(nullptr), isDown(false), mUnused(-1), position(), mUnusedVector()
{
}

Pointer::~Pointer()
{
    VK_ASSERT(!isDown);
}
