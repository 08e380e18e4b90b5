// A sound system for tests that plays nothing and decodes nothing; tests override what they watch.
#pragma once

#include <string>

#include "audio/sound.h"

namespace vktest
{
// Every call is accepted and does nothing; volumes read 0 and no sample decodes.
class QuietSoundSystem : public SoundSystem
{
public:
    void EnqueueMp3(std::string) override {}
    void PlayMusic() override {}
    void Pause() override {}
    void Resume() override {}
    void SetMusicVolume(int) override {}
    void SetSampleVolume(int) override {}
    int GetMusicVolume() override { return 0; }
    int GetSampleVolume() override { return 0; }
    void Play(SoundSample*) override {}
    SoundSample* LoadSampleFromFile(std::string) override { return nullptr; }
};
} // namespace vktest
