// The shipped music through the game's own playlist: both tunes play in turn, and where one
// ends and the next fades in there is neither a silent gap nor a click. The sound system is
// the real SDL_mixer back end recording through SDL's disk driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL_mixer.h>

#include "audio/linuxsound.h"
#include "audiofixture.h"
#include "test_data_util.h"

namespace
{
constexpr int kRate = 44100;
constexpr double kTuneSeconds = 64.0; // 32 bars at 120 beats a minute
// Below this a frame counts as silent: -50 dB under full scale.
constexpr int kQuiet = 100;

class MusicPlaylistTest : public vktest::AudioTest
{
};

struct QuietRun
{
    long start, frames;
};

// Runs of silent frames after the first sound, in order.
std::vector<QuietRun> QuietRuns(const std::vector<int16_t>& pcm, long* onset)
{
    long frames = static_cast<long>(pcm.size() / 2);
    auto level = [&](long i) { return std::max(std::abs(pcm[2 * i]), std::abs(pcm[2 * i + 1])); };
    long i = 0;
    while (i < frames && level(i) < kQuiet)
        ++i;
    *onset = i;
    std::vector<QuietRun> runs;
    long start = -1;
    for (; i < frames; ++i)
    {
        bool quiet = level(i) < kQuiet;
        if (quiet && start < 0)
            start = i;
        if (!quiet && start >= 0)
        {
            runs.push_back(QuietRun{start, i - start});
            start = -1;
        }
    }
    if (start >= 0)
        runs.push_back(QuietRun{start, frames - start});
    return runs;
}
} // namespace

TEST_F(MusicPlaylistTest, BothTunesPlayInTurnWithoutASilentGapOrAClick)
{
    for (const char* name : {"music/music.mp3", "music/music2.mp3"})
        ASSERT_TRUE(vktest::CopyFile(datatest::AssetPath(name), AssetPath(name))) << name;
    setenv("SDL_DISKAUDIODELAY", "23", 1); // real time with 1024-frame buffers
    LinuxSoundSystem* sound = StartSoundSystem();
    ASSERT_NE(sound, nullptr);
    // As the level screen starts the music.
    sound->EnqueueMp3("music/music.mp3");
    sound->EnqueueMp3("music/music2.mp3");
    sound->PlayMusic();
    // The game hands the end of a track to the next tune once per frame (about 16 ms). This
    // records in real time, so that the time the mixer takes to load the next tune shows as it
    // would; to spare a minute per tune, each is sought to its last three seconds once it has
    // started.
    auto frames = [&](double seconds)
    {
        for (Uint32 end = SDL_GetTicks() + static_cast<Uint32>(seconds * 1000);
             SDL_GetTicks() < end;)
        {
            sound->Update();
            SDL_Delay(16);
        }
    };
    frames(0.3);
    ASSERT_EQ(Mix_SetMusicPosition(kTuneSeconds - 3), 0) << Mix_GetError();
    frames(4.5);
    ASSERT_EQ(Mix_SetMusicPosition(kTuneSeconds - 3), 0) << Mix_GetError();
    frames(4.5);
    StopSoundSystem();
    std::vector<int16_t> pcm = vktest::ReadPcm(DiskFile());

    long onset = 0;
    std::vector<QuietRun> runs = QuietRuns(pcm, &onset);
    ASSERT_LT(onset, kRate) << "the music starts at once";
    long longest = 0, where = 0;
    for (const QuietRun& r : runs)
        if (r.frames > longest)
            longest = r.frames, where = r.start;
    // The longest silence after the music started lies where the tunes change hands: the last
    // milliseconds of one, the encoder's padding, the next frame's hand-over, the decoder's
    // start-up and the first step of the fade-in, about 0.1 s together (a tune that faded out
    // over its last second left about 0.6 s here).
    printf("longest silence after the start: %.1f ms at %.2f s\n", 1000.0 * longest / kRate,
           static_cast<double>(where) / kRate);
    EXPECT_LT(longest, kRate / 5);
    // Digital silence (every sample 0) is shorter still: the next tune starts on the audio
    // thread in the buffer where the last one ended, past its MP3 lead-in, and then only the
    // tunes' own few silent milliseconds are left. The seeks here upset the plan by which a
    // tune never ends on the last sample of a buffer, so a tune may end so (one length in
    // eight); the mixer then finds the end only while it fills the next buffer, with silence:
    // one buffer of 1024 frames and those milliseconds at most. (Waiting for a frame left two
    // buffers, 46 ms and more.)
    long zeros = 0, run = 0;
    for (long i = onset; i < static_cast<long>(pcm.size() / 2); ++i)
    {
        run = (pcm[2 * i] == 0 && pcm[2 * i + 1] == 0) ? run + 1 : 0;
        zeros = std::max(zeros, run);
    }
    printf("longest digital silence after the start: %.2f ms\n", 1000.0 * zeros / kRate);
    EXPECT_LE(zeros, 1024 + kRate / 100);

    // Each change of tune comes about three seconds after a seek; it is the one run of silence
    // of more than 5 ms near that point. Going into it, the sound has already died down over
    // its last milliseconds: a tune that stopped at full level would click there.
    for (int change = 1; change <= 2; ++change)
    {
        long expected = onset + static_cast<long>((0.3 + 3 + (change - 1) * 4.5) * kRate);
        const QuietRun* gap = nullptr;
        for (const QuietRun& r : runs)
            if (r.frames > kRate / 200 && std::labs(r.start - expected) < kRate)
                gap = &r;
        ASSERT_NE(gap, nullptr) << "no change of tune near " << expected / kRate << " s";
        int before = vktest::PeakOf(pcm, static_cast<size_t>(gap->start - kRate / 1000) * 2,
                                    static_cast<size_t>(gap->start) * 2);
        printf("change %d at %.2f s: %.1f ms of silence, %d in the millisecond before it\n", change,
               static_cast<double>(gap->start) / kRate, 1000.0 * gap->frames / kRate, before);
        EXPECT_LT(before, 1500) << "the tune stops abruptly at change " << change;
        // The next tune rises from silence too: the mixer fades it in.
        size_t after = static_cast<size_t>(gap->start + gap->frames);
        EXPECT_LT(vktest::PeakOf(pcm, after * 2, (after + kRate / 1000) * 2), 1500);
    }
}

// Four changes of tune in a row, the whole tunes played (faster than real time): each leaves
// under 20 ms of digital silence. Without planning where each tune ends, the third change came
// where a tune's last sample ended a buffer, and the mixer lost a buffer or two there.
TEST_F(MusicPlaylistTest, FourChangesOfTuneInARowLeaveUnder20MsOfSilenceEach)
{
    for (const char* name : {"music/music.mp3", "music/music2.mp3"})
        ASSERT_TRUE(vktest::CopyFile(datatest::AssetPath(name), AssetPath(name))) << name;
    LinuxSoundSystem* sound = StartSoundSystem();
    ASSERT_NE(sound, nullptr);
    sound->EnqueueMp3("music/music.mp3");
    sound->EnqueueMp3("music/music2.mp3");
    sound->PlayMusic();
    int changes = 0;
    std::string front = sound->GetPlaylist().front();
    ASSERT_TRUE(vktest::WaitFor(
        [&]
        {
            sound->Update();
            if (sound->GetPlaylist().front() != front)
            {
                front = sound->GetPlaylist().front();
                changes++;
            }
            return changes == 4;
        },
        120));
    StopSoundSystem();
    std::vector<int16_t> pcm = vktest::ReadPcm(DiskFile());
    ASSERT_GT(pcm.size(), 2u * 4 * static_cast<size_t>(kTuneSeconds * kRate));
    // Every run of zeros between the first and the last sound.
    long first = -1, runStart = 0, longest = 0, at = 0;
    for (long i = 0; i < static_cast<long>(pcm.size() / 2); ++i)
    {
        if (pcm[2 * i] == 0 && pcm[2 * i + 1] == 0)
            continue;
        if (first < 0)
            first = i;
        else if (i - runStart > longest)
            longest = i - runStart, at = runStart;
        runStart = i + 1;
    }
    printf("longest digital silence in four changes: %.2f ms at %.2f s\n", 1000.0 * longest / kRate,
           static_cast<double>(at) / kRate);
    EXPECT_LE(longest, kRate / 50);
}
