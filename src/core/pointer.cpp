// Pointer records: construction and the check that none dies while pressed.
#include "core/pointer.h"

#include "core/vkassert.h"

Pointer::Pointer() : userObject(nullptr), isDown(false), mUnused(-1), position(), mUnusedVector() {}

Pointer::~Pointer()
{
    VK_ASSERT(!isDown);
}
