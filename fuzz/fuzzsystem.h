// One System kept for a whole fuzzing process: the game is torn down and built anew for each
// input exactly as a new System would build it, while the decoded textures and parsed fonts
// stay. Shared by the fuzzers that play recordings.
#pragma once

class System;

namespace fuzz
{
// Builds the process's System once (the shaders registered, the caches filled, the texture
// cache locked for good) and leaves it torn down; called from LLVMFuzzerInitialize.
System* MakeKeptSystem();
// What a new System's constructor does beyond the resource manager: a new sound system, the
// options file read (on top of what Options holds) and the two volumes applied.
void ConstructSystem(System* system);
// What SurfaceCreated does for a new System once the shaders are registered: the two screens,
// the level screen first.
void BuildScreens(System* system);
// Undoes what one input built, as the System's destructor does, but keeps the resource
// manager: the screens leave and go, the pointers and queued events are dropped, and every
// field is as the constructor sets it.
void TearDownSystem(System* system);
} // namespace fuzz
