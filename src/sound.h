// The sound system's sample cache with counted handles, independent of the audio back end.
#pragma once

#include <map>
#include <string>
#include <utility>

class SoundSystem;

// A loaded sound effect; a plain SoundSample is a silent placeholder.
class SoundSample
{
public:
    SoundSample(SoundSystem* system, std::string name);
    virtual ~SoundSample();

    // The file name the sample was loaded under; the cache key.
    std::string GetName() const { return mName; }
    SoundSystem* GetSoundSystem() const { return mSoundSystem; }
    // Plays the sample once through its sound system.
    void Play();

protected:
    std::string mName;
    SoundSystem* mSoundSystem; // not owned
};

// A counted handle on a cached sample; the count lives in the sound system's cache.
class SoundSampleRef
{
public:
    SoundSampleRef() : mSample(nullptr) {}
    // Adopts one count that the caller already holds; does not acquire.
    explicit SoundSampleRef(SoundSample* sample) : mSample(sample) {}
    SoundSampleRef(const SoundSampleRef& other);
    SoundSampleRef& operator=(const SoundSampleRef& other);
    ~SoundSampleRef();

    SoundSample* operator->() const { return mSample; }
    SoundSample* operator*() const { return mSample; }
    // Plays the sample if there is one; an empty handle plays nothing.
    void Play() const;

private:
    SoundSample* mSample;
};

// Owns the sample cache; the back end supplies decoding, playback, music and volumes.
class SoundSystem
{
public:
    SoundSystem();
    virtual ~SoundSystem();

    // Appends a music file name to the playlist.
    virtual void EnqueueMp3(std::string name) = 0;
    // Starts the playlist's front entry.
    virtual void PlayMusic() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Volumes are percentages, clamped to 0..100.
    virtual void SetMusicVolume(int volume) = 0;
    virtual void SetSampleVolume(int volume) = 0;
    virtual int GetMusicVolume() = 0;
    virtual int GetSampleVolume() = 0;
    // Plays one sample once; placeholders play nothing.
    virtual void Play(SoundSample* sample) = 0;
    // Decodes a sample file, or returns null when it cannot be decoded.
    virtual SoundSample* LoadSampleFromFile(std::string name) = 0;
    // Main-thread housekeeping once per frame (System::Update); the mixer back end starts the
    // next music track here after its audio thread reported the end of one.
    virtual void Update() {}

    // The cached sample of that name, loaded on first use (a silent placeholder when the file
    // is missing or broken); the count rises by one either way.
    SoundSampleRef LoadSample(std::string name);
    void AcquireSample(SoundSample* sample);
    // At count zero the sample is deleted and leaves the cache.
    void ReleaseSample(SoundSample* sample);

    // The number of references the cache holds for a name, 0 when absent (for tests and tools).
    int GetSampleCount(const std::string& name) const;

protected:
    std::map<std::string, std::pair<SoundSample*, int>> mSamples; // by name: sample (owned), count
};
