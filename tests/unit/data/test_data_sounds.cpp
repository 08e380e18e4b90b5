// The shipped sounds load through SDL_mixer as the game loads them, with sensible lengths, and
// each tune of the music decodes to more than a minute that plays at full level to its end and
// neither starts nor stops with a click. The music is played through SDL's disk driver, which
// writes the mixed output to a file (at full speed with no delay between buffers).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tempdir.h"
#include "test_data_util.h"

namespace
{
constexpr int kRate = 44100;

// Opens the mixer on the given driver in the program's format (44.1 kHz, 16-bit, stereo).
bool OpenMixer(const char* driver, const std::string& diskFile = std::string())
{
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (!diskFile.empty())
    {
        setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    if (SDL_Init(SDL_INIT_AUDIO) != 0)
        return false;
    return Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) == 0;
}

void CloseMixer()
{
    Mix_CloseAudio();
    SDL_Quit();
}
} // namespace

TEST(SoundData, EffectsDecodeAsTheGameLoadsThem)
{
    ASSERT_TRUE(OpenMixer("dummy")) << SDL_GetError();
    // Short, audible, and low enough that the mixer's sum of a few of them does not clip.
    struct Case
    {
        const char* name;
        double minSeconds, maxSeconds;
        int maxPeak;
    } cases[] = {{"shoot2.wav", 0.1, 0.5, 8000},     {"door.wav", 0.3, 1.2, 16000},
                 {"intruder.wav", 0.2, 0.6, 12000},  {"hit.wav", 0.05, 0.3, 12000},
                 {"down.wav", 0.3, 0.8, 12000},      {"doorbroken.wav", 0.4, 1.0, 12000},
                 {"doorfixed.wav", 0.3, 0.8, 12000}, {"won.wav", 0.8, 2.0, 13000},
                 {"lost.wav", 0.8, 2.0, 13000}};
    for (const Case& c : cases)
    {
        // The game opens the file and hands it to the WAV decoder through a read stream.
        SDL_RWops* rw = SDL_RWFromFile(datatest::AssetPath(c.name).c_str(), "rb");
        ASSERT_NE(rw, nullptr) << c.name;
        Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
        ASSERT_NE(chunk, nullptr) << c.name << ": " << Mix_GetError();
        // The chunk is converted to the device format: 4 bytes a frame.
        double seconds = chunk->alen / 4.0 / kRate;
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        const int16_t* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        int frames = static_cast<int>(chunk->alen / 4);
        int peak = 0;
        for (int i = 0; i < frames * 2; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        EXPECT_GT(peak, 6000) << c.name << " is audible";
        EXPECT_LE(peak, c.maxPeak) << c.name << " leaves room for the others in the mix";
        // Starts and ends at silence: no click when a shot or a door starts or stops.
        EXPECT_LT(std::abs(s[0]) + std::abs(s[1]), 64) << c.name;
        EXPECT_LT(std::abs(s[frames * 2 - 2]) + std::abs(s[frames * 2 - 1]), 64) << c.name;
        Mix_FreeChunk(chunk);
    }
    CloseMixer();
}

namespace
{
// Plays one tune through the mixer and checks its recording.
void CheckTune(const char* name)
{
    vktest::TempDir dir;
    std::string file = dir.File("mixed.raw");
    ASSERT_TRUE(OpenMixer("disk", file)) << SDL_GetError();
    // As the game loads it: "assets/" + name.
    Mix_Music* music = Mix_LoadMUS(datatest::AssetPath(name).c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    ASSERT_EQ(Mix_PlayMusic(music, 0), 0) << Mix_GetError();
    // The disk driver mixes as fast as it can; bounded in case it does not.
    for (int i = 0; i < 60000 && Mix_PlayingMusic(); ++i)
        SDL_Delay(5);
    EXPECT_FALSE(Mix_PlayingMusic());
    Mix_FreeMusic(music);
    CloseMixer();

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int16_t* s = reinterpret_cast<const int16_t*>(bytes.data());
    long frames = static_cast<long>(bytes.size() / 4);
    // The sounding part, between the first and the last sample above a whisper.
    auto level = [&](long i) { return std::max(std::abs(s[2 * i]), std::abs(s[2 * i + 1])); };
    long first = 0, last = frames - 1;
    while (first < frames && level(first) < 30)
        ++first;
    while (last > first && level(last) < 30)
        --last;
    double seconds = static_cast<double>(last - first) / kRate;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 120.0);
    // Loud enough in the middle...
    auto peakOf = [&](long from, long to)
    {
        int peak = 0;
        for (long i = std::max(0L, from); i <= to && i < frames; ++i)
            peak = std::max(peak, level(i));
        return peak;
    };
    EXPECT_GT(peakOf(first, last), 16000);
    // ...still playing out loud 50 ms before the end, not fading out into a silent gap before
    // the next tune...
    EXPECT_GT(peakOf(last - kRate / 10, last - kRate / 20), 3000);
    // ...and yet rising from silence over the first millisecond and died away in the last
    // one, so that neither the start nor the stop clicks.
    EXPECT_LT(peakOf(first, first + kRate / 1000), 3000);
    EXPECT_LT(peakOf(last - kRate / 1000, last), 600);
}
} // namespace

TEST(SoundData, BothTunesPlayForOverAMinuteAtFullLevelToTheirEndWithoutAClick)
{
    for (const char* name : {"music/music.mp3", "music/music2.mp3"})
    {
        SCOPED_TRACE(name);
        CheckTune(name);
    }
}

TEST(SoundData, FourShotsAtOnceAtFullSampleVolumeStayBelowFullScale)
{
    // Shots fired on the same tick start together: the same waveform, aligned, is the loudest
    // that four overlapping shots can add up to. The disk driver records the real mix.
    vktest::TempDir dir;
    std::string file = dir.File("shots.raw");
    ASSERT_TRUE(OpenMixer("disk", file)) << SDL_GetError();
    SDL_RWops* rw = SDL_RWFromFile(datatest::AssetPath("shoot2.wav").c_str(), "rb");
    ASSERT_NE(rw, nullptr);
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    Mix_Volume(-1, 128); // sample volume 100
    SDL_LockAudio();
    for (int channel = 0; channel < 4; ++channel)
        ASSERT_EQ(Mix_PlayChannelTimed(channel, chunk, 0, -1), channel);
    SDL_UnlockAudio();
    while (Mix_Playing(-1) > 0)
        SDL_Delay(5);
    CloseMixer();
    Mix_FreeChunk(chunk);

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int16_t* s = reinterpret_cast<const int16_t*>(bytes.data());
    size_t count = bytes.size() / 2;
    int peak = 0, atFullScale = 0;
    for (size_t i = 0; i < count; ++i)
    {
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        if (s[i] >= 32767 || s[i] <= -32768)
            atFullScale++;
    }
    EXPECT_GT(peak, 16000) << "the four shots were heard together";
    EXPECT_LT(peak, 32767);
    EXPECT_EQ(atFullScale, 0);
}
