// The sound system's sample cache with counted handles, independent of the audio back end.
#pragma once

#include <map>
#include <string>
#include <utility>

class SoundSystem;

// A loaded sound effect. A plain SoundSample is the silent placeholder that stands in for a
// file that is missing or cannot be decoded; back ends derive their decoded samples from it.
class SoundSample
{
public:
    // Made by the sound system's cache (placeholders) or by a back end's LoadSampleFromFile.
    SoundSample(SoundSystem* system, std::string name);
    // Deleted by the cache when the last handle goes.
    virtual ~SoundSample();

    // The file name the sample was loaded under; the cache key.
    std::string GetName() const { return mName; }
    // The sound system whose cache holds the sample.
    SoundSystem* GetSoundSystem() const { return mSoundSystem; }
    // Plays the sample once through its sound system; placeholders stay silent there.
    void Play();

protected:
    std::string mName;
    SoundSystem* mSoundSystem; // not owned
};

// A counted handle on a cached sample; the count lives in the sound system's cache.
class SoundSampleRef
{
public:
    // An empty handle.
    SoundSampleRef() : mSample(nullptr) {}
    // Adopts one count that the caller already holds (LoadSample hands one over); does not
    // acquire.
    explicit SoundSampleRef(SoundSample* sample) : mSample(sample) {}
    // Acquires one more count on the same sample; a copy of an empty handle is empty.
    SoundSampleRef(const SoundSampleRef& other);
    // Releases the old sample and acquires the new one; nothing happens when both are the same.
    SoundSampleRef& operator=(const SoundSampleRef& other);
    // Releases the count, which deletes the sample when it was the last.
    ~SoundSampleRef();

    // The raw sample, or null for an empty handle.
    SoundSample* operator->() const { return mSample; }
    SoundSample* operator*() const { return mSample; }
    // Plays the sample once; an empty handle plays nothing. Game code calls this for shots and
    // doors.
    void Play() const;

private:
    SoundSample* mSample; // counted in the cache, not owned
};

// Owns the sample cache; the back end supplies decoding, playback, music and volumes.
class SoundSystem
{
public:
    SoundSystem();
    // The cache entries still held go with the map; their holders are expected to have
    // released them before the sound system goes (the game states are deleted first).
    virtual ~SoundSystem();

    // Appends a music file name to the playlist; the level state does this before PlayMusic.
    virtual void EnqueueMp3(std::string name) = 0;
    // Starts the playlist's front entry, fading in.
    virtual void PlayMusic() = 0;
    // Pauses and resumes the music (the title screen's mute is a volume, not a pause).
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Volumes are percentages, clamped to 0..100; System applies the options file's values.
    virtual void SetMusicVolume(int volume) = 0;
    virtual void SetSampleVolume(int volume) = 0;
    // The last percentages set.
    virtual int GetMusicVolume() = 0;
    virtual int GetSampleVolume() = 0;
    // Plays one sample once; placeholders and foreign sample types play nothing.
    virtual void Play(SoundSample* sample) = 0;
    // Decodes a sample file for LoadSample, or returns null when it cannot be decoded.
    virtual SoundSample* LoadSampleFromFile(std::string name) = 0;
    // Main-thread housekeeping once per frame (System::Update); the mixer back end starts the
    // next music track here after its audio thread reported the end of one.
    virtual void Update() {}

    // The cached sample of that name, loaded on first use (a silent placeholder when the file
    // is missing or broken); the count rises by one either way and the handle adopts it.
    SoundSampleRef LoadSample(std::string name);
    // One more count on a cached sample (handle copies); samples not in the cache are ignored.
    void AcquireSample(SoundSample* sample);
    // One count less; at zero the sample is deleted and leaves the cache. Samples not in the
    // cache are ignored.
    void ReleaseSample(SoundSample* sample);

    // The number of references the cache holds for a name, 0 when absent (for tests and tools).
    int GetSampleCount(const std::string& name) const;

protected:
    // The cache entry of this very sample, or end() when the name is not cached or is cached
    // for another sample object.
    std::map<std::string, std::pair<SoundSample*, int>>::iterator FindEntry(SoundSample* sample);

    std::map<std::string, std::pair<SoundSample*, int>> mSamples; // by name: sample (owned), count
};

namespace Platform
{
// A new sound system of the platform's back end (SDL_mixer here); the resource manager owns and
// deletes it.
SoundSystem* CreateSoundSystem();
} // namespace Platform
