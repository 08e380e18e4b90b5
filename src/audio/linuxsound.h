// The SDL_mixer back end of the sound system: device, WAV samples, the MP3 playlist, volumes.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <set>
#include <string>

#include "audio/sound.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

// A sample decoded by SDL_mixer; owns its chunk, which stays null when the file is missing or
// cannot be decoded (LoadSampleFromFile then throws the sample away).
class LinuxSoundSample : public SoundSample
{
public:
    // Opens the file through Platform::OpenResource and decodes it; a broken file is logged
    // as "Mix_LoadWAV: <reason>", a missing one silently leaves no chunk.
    LinuxSoundSample(SoundSystem* system, std::string name);
    // Frees the chunk; the mixer stops any channel still playing it.
    ~LinuxSoundSample() override;
    // The decoded sound in the device's format, or null.
    Mix_Chunk* GetChunk() const { return mChunk; }

private:
    Mix_Chunk* mChunk; // owned, possibly null
};

// The one sound system of the program, made by Platform::CreateSoundSystem and owned by the
// resource manager. Without an audio device or MP3 decoder it stays silent but working.
class LinuxSoundSystem : public SoundSystem
{
public:
    // Opens the audio device (44100 Hz, signed 16-bit native order, stereo, 1024-sample
    // buffers) and finds out whether MP3 music can play; failures are logged, not fatal.
    LinuxSoundSystem();
    // Closes the device (which stops the audio thread), then frees the music.
    ~LinuxSoundSystem() override;

    void EnqueueMp3(std::string name) override;
    // Loads the front entry from the first shipped data folder that holds it (never from the
    // configuration folder: Platform::FindShippedResource) and fades it in over
    // 2000 ms, played once. Requires a non-empty playlist.
    void PlayMusic() override;
    void Pause() override;
    // Resumes only once a track has loaded.
    void Resume() override;
    void SetMusicVolume(int volume) override;
    void SetSampleVolume(int volume) override;
    int GetMusicVolume() override;
    int GetSampleVolume() override;
    // Plays a decoded sample on the first free channel; dropped when all channels are busy.
    void Play(SoundSample* sample) override;
    // A decoded LinuxSoundSample, or null when the file is missing or broken.
    SoundSample* LoadSampleFromFile(std::string name) override;

    // Rotates the playlist front to back and starts the new front track; main thread only
    // (Update calls it after the end of a track).
    void MusicFinished();
    // The mixer's end-of-track hook. It runs on the audio thread, where mixer calls are not
    // allowed, so it only records the end; Update acts on it.
    static void StaticMusicFinished();
    // Once per frame on the main thread: performs the rotation the hook recorded.
    void Update() override;

    // For tests: the playlist (front = current track), whether MP3 music can play, whether the
    // device opened, and whether an end of track waits for the next Update.
    const std::list<std::string>& GetPlaylist() const { return mPlaylist; }
    bool IsMp3Enabled() const { return mMp3Enabled; }
    bool IsAudioOpen() const { return mAudioOpen; }
    bool IsTrackEndPending() const { return mTrackEnded; }

    // The live instance for the C-style hook; set before the device opens, cleared after the
    // hook is removed.
    static LinuxSoundSystem* mSoundSystemInstance;

private:
    bool mMp3Enabled;
    Mix_Music* mMusic;                // owned, possibly null
    std::list<std::string> mPlaylist; // of music file names; the front is the current track
    bool mMusicStarted;
    int mMusicVolume;
    int mSampleVolume;
    bool mAudioOpen;   // Mix_OpenAudio succeeded; without it the mixer must not load music
    int mMixInitFlags; // what Mix_Init reported, so that Mix_Quit undoes only that
    std::atomic<bool> mTrackEnded; // set by the audio thread's hook, taken by Update
    double mTrackStart;            // Platform::GetSeconds when the current track was loaded
    std::string mTrackPath;        // the file the current track was loaded from, for messages
    // Of track names that would not load or ended at once: not loaded again, so that a lone
    // broken track is not reopened from disk every frame. Emptied when a track is enqueued.
    std::set<std::string> mBrokenTracks;
    std::map<std::string, int> mQuickEnds; // of track name -> ends in a row right after its start
};
