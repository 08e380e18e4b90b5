// The sample cache: samples shared by name through counted handles, freed with the last one.
#include "audio/sound.h"

SoundSample::SoundSample(SoundSystem* system, std::string name)
    : mName(std::move(name)), mSoundSystem(system)
{
}

SoundSample::~SoundSample() {}

void SoundSample::Play()
{
    if (mSoundSystem != nullptr)
        mSoundSystem->Play(this);
}

SoundSampleRef::SoundSampleRef(const SoundSampleRef& other) : mSample(other.mSample)
{
    if (mSample != nullptr)
        mSample->GetSoundSystem()->AcquireSample(mSample);
}

SoundSampleRef& SoundSampleRef::operator=(const SoundSampleRef& other)
{
    if (mSample == other.mSample)
        return *this;
    // Acquire before releasing so that nothing is freed in between even if both handles
    // share the count of one entry.
    SoundSample* old = mSample;
    mSample = other.mSample;
    if (mSample != nullptr)
        mSample->GetSoundSystem()->AcquireSample(mSample);
    if (old != nullptr)
        old->GetSoundSystem()->ReleaseSample(old);
    return *this;
}

SoundSampleRef::~SoundSampleRef()
{
    if (mSample != nullptr)
        mSample->GetSoundSystem()->ReleaseSample(mSample);
    mSample = nullptr;
}

void SoundSampleRef::Play() const
{
    if (mSample != nullptr)
        mSample->Play();
}

SoundSystem::SoundSystem() {}

SoundSystem::~SoundSystem() {}

SoundSampleRef SoundSystem::LoadSample(std::string name)
{
    auto found = mSamples.find(name);
    if (found != mSamples.end())
    {
        found->second.second++;
        return SoundSampleRef(found->second.first);
    }
    SoundSample* sample = LoadSampleFromFile(name);
    if (sample == nullptr)
        sample = new SoundSample(this, name);
    mSamples[name] = std::make_pair(sample, 1);
    return SoundSampleRef(sample);
}

std::map<std::string, std::pair<SoundSample*, int>>::iterator
SoundSystem::FindEntry(SoundSample* sample)
{
    auto found = mSamples.find(sample->GetName());
    // A sample that merely shares a cached name is not that entry's sample: counting it there
    // would free the cached one under its other holders.
    if (found != mSamples.end() && found->second.first != sample)
        return mSamples.end();
    return found;
}

void SoundSystem::AcquireSample(SoundSample* sample)
{
    auto found = FindEntry(sample);
    if (found != mSamples.end())
        found->second.second++;
}

void SoundSystem::ReleaseSample(SoundSample* sample)
{
    auto found = FindEntry(sample);
    if (found == mSamples.end())
        return;
    if (--found->second.second > 0)
        return;
    delete found->second.first;
    mSamples.erase(found);
}

int SoundSystem::GetSampleCount(const std::string& name) const
{
    auto found = mSamples.find(name);
    return found == mSamples.end() ? 0 : found->second.second;
}
