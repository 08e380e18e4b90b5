// PLACEHOLDER until the SDL_mixer back end is written: silent.
#include "linuxsound.h"

// Stores the music and sample volumes, both starting at 75, and hands them back, while queueing,
// playback and the frame update do nothing.
LinuxSoundSystem* LinuxSoundSystem::mSoundSystemInstance = nullptr;

LinuxSoundSystem::LinuxSoundSystem()
    : mMp3Enabled(false), mMusic(nullptr), mMusicStarted(false), mMusicVolume(75),
      mSampleVolume(75), mTrackEnded(false)
{
}
LinuxSoundSystem::~LinuxSoundSystem() {}
void LinuxSoundSystem::EnqueueMp3(std::string) {}
void LinuxSoundSystem::PlayMusic() {}
void LinuxSoundSystem::Pause() {}
void LinuxSoundSystem::Resume() {}
// Kept as given, without clamping to a range, so the getter returns exactly this number.
void LinuxSoundSystem::SetMusicVolume(int v) { mMusicVolume = v; }
void LinuxSoundSystem::SetSampleVolume(int v) { mSampleVolume = v; }
int LinuxSoundSystem::GetMusicVolume() { return mMusicVolume; }
int LinuxSoundSystem::GetSampleVolume() { return mSampleVolume; }
void LinuxSoundSystem::Play(SoundSample*) {}
// The result is null for every name; Play ignores its argument, so that null can be passed on to
// it.
SoundSample* LinuxSoundSystem::LoadSampleFromFile(std::string) { return nullptr; }
void LinuxSoundSystem::Update() {}
