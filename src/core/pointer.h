// The record of one pressed or moving pointer that states receive.
#pragma once

#include "core/mathtypes.h"

// Opaque to the engine: something a state may attach to a pointer.
class Pointable;

class Pointer
{
public:
    Pointer();
    // Destroying a pointer that is still down is a broken invariant.
    ~Pointer();

    void SetUserObject(Pointable* object) { userObject = object; }
    Pointable* GetUserObject() const { return userObject; }

    Pointable* userObject; // not owned
    bool isDown;           // true between a down and its up
    float mUnused;         // -1 at construction; nothing reads it
    Vector position;       // last position in window pixels
    Vector mUnusedVector;  // zero at construction; nothing reads it
};
