// Test fixture for the real SDL_mixer back end: a private folder tree, SDL's disk audio driver
// recording the mixed output, and helpers to write sound files and read the recording back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tempdir.h"

class LinuxSoundSystem;

namespace vktest
{
// Writes a 16-bit stereo 44100 Hz WAV file (the device's own format, so the mixer plays it
// unconverted) holding a sine of the given frequency and peak amplitude.
void WriteSineWav(const std::string& path, double seconds, double frequency, int amplitude);
// Writes bytes to a file as they are.
void WriteBytes(const std::string& path, const std::string& bytes);
// Copies a file; false when the source cannot be read.
bool CopyFile(const std::string& from, const std::string& to);
// The recording of the disk driver: interleaved signed 16-bit stereo samples.
std::vector<int16_t> ReadPcm(const std::string& path);
// The largest absolute sample value in [from, to) of a recording (to is clipped to its end).
int PeakOf(const std::vector<int16_t>& pcm, size_t from = 0, size_t to = SIZE_MAX);
// Polls the condition every few milliseconds until it holds or the time limit passes; the
// limit only keeps a broken build from hanging, it is not a measurement.
bool WaitFor(const std::function<bool()>& condition, double limitSeconds = 20.0);
// The third-party test file of that name under VK_TESTDATA/audio.
std::string ThirdPartyAudio(const std::string& name);

// Each test runs in a fresh temporary folder that is the working directory, with "assets/"
// and "assets/music/" made and a private configuration folder inside it (as "-c" gives), SDL
// video initialised as the program does before its sound system, and the audio driver set to
// "disk" recording into DiskFile() with a short delay per buffer.
class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Chooses another audio driver before StartSoundSystem (for example one that does not
    // exist, to see the program without a device).
    void UseAudioDriver(const char* driver);
    // Builds the sound system as Platform::CreateSoundSystem does; stderr can be captured
    // around it by the test.
    LinuxSoundSystem* StartSoundSystem();
    // Deletes the sound system, which closes the device and completes the recording.
    void StopSoundSystem();

    // Paths of a file under "assets/" and in the configuration folder.
    std::string AssetPath(const std::string& name) const;
    std::string ConfigPath(const std::string& name) const;
    // The disk driver's recording.
    std::string DiskFile() const;

    LinuxSoundSystem* mSound = nullptr; // owned
    std::unique_ptr<TempDir> mRoot;
    std::unique_ptr<ConfigFolderScope> mConfig;
    std::string mOldDirectory;
};
} // namespace vktest
