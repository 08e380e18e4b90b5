// PLACEHOLDER until the sample cache is written.
#include "sound.h"

SoundSystem::SoundSystem() {}
SoundSystem::~SoundSystem() {}
