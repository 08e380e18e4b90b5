// The SDL_mixer back end of the sound system: device, WAV samples, the MP3 playlist, volumes.
#pragma once

#include <atomic>
#include <list>
#include <string>

#include "sound.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

// A sample decoded by SDL_mixer; owns its chunk, which may be null when decoding failed.
class LinuxSoundSample : public SoundSample
{
public:
    LinuxSoundSample(SoundSystem* system, std::string name);
    ~LinuxSoundSample() override;
    Mix_Chunk* GetChunk() const { return mChunk; }

private:
    Mix_Chunk* mChunk; // owned
};

class LinuxSoundSystem : public SoundSystem
{
public:
    LinuxSoundSystem();
    ~LinuxSoundSystem() override;

    void EnqueueMp3(std::string name) override;
    void PlayMusic() override;
    void Pause() override;
    void Resume() override;
    void SetMusicVolume(int volume) override;
    void SetSampleVolume(int volume) override;
    int GetMusicVolume() override;
    int GetSampleVolume() override;
    void Play(SoundSample* sample) override;
    SoundSample* LoadSampleFromFile(std::string name) override;

    // Rotates the playlist front to back and starts the next track; main thread only.
    void MusicFinished();
    // The mixer's end-of-track hook. It runs on the audio thread, where mixer calls are not
    // allowed, so it only records the end; Update acts on it.
    static void StaticMusicFinished();
    // Once per frame on the main thread: performs the rotation the hook recorded.
    void Update() override;

    static LinuxSoundSystem* mSoundSystemInstance;

private:
    bool mMp3Enabled;
    Mix_Music* mMusic; // owned
    std::list<std::string> mPlaylist; // of music file names; the front is the current track
    bool mMusicStarted;
    int mMusicVolume;
    int mSampleVolume;
    std::atomic<bool> mTrackEnded;
};
