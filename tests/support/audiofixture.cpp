// The mixer test fixture: private folders, the disk audio driver, sound files and recordings.
#include "audiofixture.h"

#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "audio/linuxsound.h"
#include "testenv.h"

namespace vktest
{
namespace
{
// Appends the low 16 bits, low byte first whatever the host's byte order, so 0x1234 goes out as 34
// 12. Higher bits are dropped.
void PutLE16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void PutLE32(std::string& out, unsigned value)
{
    PutLE16(out, value & 0xffff);
    PutLE16(out, value >> 16);
}
} // namespace

void WriteSineWav(const std::string& path, double seconds, double frequency, int amplitude)
{
    const unsigned rate = 44100, channels = 2, bytesPerFrame = channels * 2;
    // The cast drops a partial frame at the end.
    unsigned frames = static_cast<unsigned>(seconds * rate);
    std::string data;
    for (unsigned i = 0; i < frames; i++)
    {
        double value = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
        int sample = static_cast<int>(std::lround(value));
        // Both channels carry the same sample. The mask keeps a negative value's two's complement
        // pattern, so -2 is stored as 0xfffe; an amplitude above 32767 would wrap instead of
        // clipping.
        for (unsigned c = 0; c < channels; c++)
            PutLE16(data, static_cast<unsigned>(sample) & 0xffff);
    }
    std::string file = "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // chunk header make 36, plus the samples.
    PutLE32(file, 36 + static_cast<unsigned>(data.size()));
    file += "WAVEfmt ";
    PutLE32(file, 16);
    PutLE16(file, 1); // PCM
    PutLE16(file, channels);
    PutLE32(file, rate);
    PutLE32(file, rate * bytesPerFrame);
    PutLE16(file, bytesPerFrame);
    PutLE16(file, 16);
    file += "data";
    PutLE32(file, static_cast<unsigned>(data.size()));
    file += data;
    WriteBytes(path, file);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed assertion returns from this function alone, so WriteSineWav's caller also carries
    // on, with the test already marked as failed.
    ASSERT_TRUE(out.good()) << path;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    // With an error code passed in, a failed copy comes back as false instead of an exception.
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                      error);
}

std::vector<int16_t> ReadPcm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty recording, and an odd last byte is dropped: 5
    // bytes make 2 samples.
    std::vector<int16_t> pcm(bytes.size() / 2);
    for (size_t i = 0; i < pcm.size(); i++)
    {
        // Going through unsigned char stops a byte of 0x80 or more from being sign-extended over
        // the other half of the sample.
        unsigned low = static_cast<unsigned char>(bytes[2 * i]);
        unsigned high = static_cast<unsigned char>(bytes[2 * i + 1]);
        pcm[i] = static_cast<int16_t>(low | (high << 8));
    }
    return pcm;
}

// The range counts single samples, not stereo frames, so frame n starts at index 2n. An empty
// range gives 0.
int PeakOf(const std::vector<int16_t>& pcm, size_t from, size_t to)
{
    if (to > pcm.size())
        to = pcm.size();
    int peak = 0;
    for (size_t i = from; i < to; i++)
        peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    return peak;
}

bool WaitFor(const std::function<bool()>& condition, double limitSeconds)
{
    Uint32 start = SDL_GetTicks();
    while (!condition())
    {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // zero limit. The unsigned difference stays right when the tick counter wraps.
        if (SDL_GetTicks() - start > static_cast<Uint32>(limitSeconds * 1000))
            return false;
        SDL_Delay(2);
    }
    return true;
}

std::string ThirdPartyAudio(const std::string& name)
{
    return TestDataPath("audio/" + name);
}

void AudioTest::SetUp()
{
    mRoot = std::make_unique<TempDir>();
    ASSERT_FALSE(mRoot->Path().empty());
    // Third-party paths must survive the change of working directory (a folder set by hand
    // may be relative).
    std::string data = TestEnv("VK_TESTDATA");
    // A failure here skips the test body, but TearDown still runs; mOldDirectory is then empty,
    // which tells it that there is no directory to return to.
    ASSERT_FALSE(data.empty());
    setenv("VK_TESTDATA", std::filesystem::absolute(data).c_str(), 1);
    mOldDirectory = std::filesystem::current_path().string();
    std::filesystem::create_directories(mRoot->File("assets/music"));
    std::filesystem::create_directories(mRoot->File("config"));
    mConfig = std::make_unique<ConfigFolderScope>(mRoot->File("config"));
    ASSERT_EQ(chdir(mRoot->Path().c_str()), 0);

    // Only video is started below, so the audio settings can still be changed by UseAudioDriver
    // until the sound system is built.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", DiskFile().c_str(), 1);
    // The driver sleeps this long after each 1024-frame buffer (23 ms of sound), so the
    // recording runs many times faster than real time.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
}

void AudioTest::TearDown()
{
    // The sound system goes before SDL shuts down beneath it, and the process leaves the temporary
    // folder before mRoot is released.
    StopSoundSystem();
    SDL_Quit();
    if (!mOldDirectory.empty())
    {
        EXPECT_EQ(chdir(mOldDirectory.c_str()), 0);
    }
    mConfig.reset();
    mRoot.reset();
}

void AudioTest::UseAudioDriver(const char* driver)
{
    setenv("SDL_AUDIODRIVER", driver, 1);
}

LinuxSoundSystem* AudioTest::StartSoundSystem()
{
    // At most one sound system exists at a time: an earlier one is deleted before its successor is
    // built.
    StopSoundSystem();
    mSound = new LinuxSoundSystem();
    return mSound;
}

void AudioTest::StopSoundSystem()
{
    delete mSound;
    // Clearing the pointer lets TearDown call this again after a test has stopped the sound
    // itself.
    mSound = nullptr;
}

std::string AudioTest::AssetPath(const std::string& name) const
{
    return mRoot->File("assets/" + name);
}

std::string AudioTest::ConfigPath(const std::string& name) const
{
    return mRoot->File("config/" + name);
}

std::string AudioTest::DiskFile() const
{
    return mRoot->File("output.raw");
}
} // namespace vktest
