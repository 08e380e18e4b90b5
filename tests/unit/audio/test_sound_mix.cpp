// The back end's mix through the real mixer, heard through SDL's disk driver: sounds add up
// exactly while the sum stays under the limiter's threshold, many loud sounds at once stay
// below full scale, and a change of track is made by the audio thread without a gap of its own.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/linuxsound.h"
#include "audiofixture.h"

namespace
{
// Holds the audio thread between two buffers, so that what is started here starts together.
class AudioThreadHeld
{
public:
    AudioThreadHeld() { SDL_LockAudio(); }
    ~AudioThreadHeld() { SDL_UnlockAudio(); }
};

// The interleaved samples of a WAV file written by WriteSineWav (its header is 44 bytes).
std::vector<int16_t> WaveSamples(const std::string& path)
{
    std::vector<int16_t> pcm = vktest::ReadPcm(path);
    pcm.erase(pcm.begin(), pcm.begin() + 22);
    return pcm;
}

// The index of the first non-zero sample, or the size when there is none.
size_t Onset(const std::vector<int16_t>& pcm)
{
    size_t i = 0;
    while (i < pcm.size() && pcm[i] == 0)
        i++;
    return i - i % 2; // the frame's left sample
}

// The longest run of frames in which both channels are exactly 0, between the first and the
// last sound of a recording, in milliseconds.
double LongestSilenceMs(const std::vector<int16_t>& pcm)
{
    long first = -1, runStart = 0, longest = 0;
    for (long frame = 0; frame < static_cast<long>(pcm.size() / 2); frame++)
    {
        if (pcm[2 * frame] == 0 && pcm[2 * frame + 1] == 0)
            continue;
        if (first < 0)
            first = frame;
        else
            longest = std::max(longest, frame - runStart);
        runStart = frame + 1;
    }
    return longest * 1000.0 / 44100;
}

struct Tone
{
    double frequency;
    int amplitude;
};

class MixTest : public vktest::AudioTest
{
protected:
    // Plays the tones (0.1 s each) together at the sample volume, lets them finish and returns
    // the recording, and in `expected` what the mixer adds up for them: each sample scaled by
    // the volume (v * 128 / 100 of 128, truncated), summed without limit.
    std::vector<int16_t> PlayTogether(const std::vector<Tone>& tones, int volume,
                                      std::vector<int32_t>* expected)
    {
        LinuxSoundSystem* sound = StartSoundSystem();
        sound->SetSampleVolume(volume);
        int mixerVolume = volume * MIX_MAX_VOLUME / 100;
        std::vector<SoundSampleRef> samples;
        for (size_t i = 0; i < tones.size(); i++)
        {
            std::string name = "tone" + std::to_string(i) + ".wav";
            vktest::WriteSineWav(AssetPath(name), 0.1, tones[i].frequency, tones[i].amplitude);
            std::vector<int16_t> wave = WaveSamples(AssetPath(name));
            expected->resize(std::max(expected->size(), wave.size()), 0);
            for (size_t s = 0; s < wave.size(); s++)
                (*expected)[s] += wave[s] * mixerVolume / MIX_MAX_VOLUME;
            samples.push_back(sound->LoadSample(name));
        }
        {
            AudioThreadHeld held;
            for (const SoundSampleRef& sample : samples)
                sample.Play();
        }
        EXPECT_TRUE(vktest::WaitFor([] { return Mix_Playing(-1) == 0; }));
        samples.clear();
        StopSoundSystem();
        return vktest::ReadPcm(DiskFile());
    }
};

struct QuietSum
{
    const char* what;
    std::vector<Tone> tones;
    int volume;
};

void PrintTo(const QuietSum& row, std::ostream* out)
{
    *out << row.what;
}

class QuietSumHeard : public MixTest, public testing::WithParamInterface<QuietSum>
{
};

// Below the threshold the limiter's sum is the mixer's own, sample for sample: a lone sound at
// the default volume, and several at once.
TEST_P(QuietSumHeard, IsTheExactSumOfTheScaledSounds)
{
    std::vector<int32_t> expected;
    std::vector<int16_t> pcm = PlayTogether(GetParam().tones, GetParam().volume, &expected);
    size_t from = Onset(pcm);
    size_t start = 0;
    while (start < expected.size() && expected[start] == 0)
        start++;
    start -= start % 2;
    ASSERT_LT(from, pcm.size()) << "nothing was heard";
    ASSERT_GE(pcm.size() - from, expected.size() - start);
    int peak = 0;
    for (size_t i = start; i < expected.size(); i++)
    {
        ASSERT_EQ(pcm[from + i - start], expected[i]) << "sample " << i;
        peak = std::max(peak, std::abs(expected[i]));
    }
    EXPECT_LE(peak, MixLimiter::kThreshold);
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, QuietSumHeard,
    testing::Values(QuietSum{"one_sound_at_75", {{441, 16000}}, 75},
                    QuietSum{"two_sounds_at_100", {{441, 8000}, {1000, 6000}}, 100},
                    QuietSum{"three_sounds_at_75", {{441, 12000}, {551, 12000}, {661, 12000}}, 75}),
    [](const testing::TestParamInfo<QuietSum>& info) { return info.param.what; });

// Eight loud sounds at once, every channel busy, add up to several times full scale; the mixer
// alone clamps that sum, the limiter keeps every sample below full scale.
TEST_F(MixTest, EightLoudSoundsAtOnceStayBelowFullScale)
{
    std::vector<Tone> tones;
    for (int i = 0; i < 8; i++)
        tones.push_back(Tone{441.0 + 110 * i, 30000});
    std::vector<int32_t> expected;
    std::vector<int16_t> pcm = PlayTogether(tones, 100, &expected);
    int sumPeak = 0;
    for (int32_t value : expected)
        sumPeak = std::max(sumPeak, std::abs(value));
    ASSERT_GT(sumPeak, 32767) << "the sounds would not have clipped";

    int peak = 0, atFullScale = 0;
    for (int16_t value : pcm)
    {
        peak = std::max(peak, std::abs(static_cast<int>(value)));
        atFullScale += value == 32767 || value == -32768;
    }
    EXPECT_EQ(atFullScale, 0);
    EXPECT_LE(peak, MixLimiter::kCeiling);
    EXPECT_GT(peak, MixLimiter::kThreshold) << "limited, not silenced";
}

TEST_F(MixTest, TheLimiterIsOnWithADeviceAndOffWithout)
{
    EXPECT_TRUE(StartSoundSystem()->IsLimiterOn());
    StopSoundSystem();
    UseAudioDriver("no-such-driver");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StartSoundSystem()->IsLimiterOn());
    testing::internal::GetCapturedStderr();
}

class TrackChangeTest : public vktest::AudioTest
{
protected:
    // In real time, as the game hears it: the next track is only loaded ahead once the current
    // one has played for a moment of the clock.
    void SetUp() override
    {
        vktest::AudioTest::SetUp();
        setenv("SDL_DISKAUDIODELAY", "23", 1);
    }
    std::string ShipTrack(const char* file, const char* as)
    {
        std::string name = std::string("music/") + as;
        EXPECT_TRUE(vktest::CopyFile(vktest::ThirdPartyAudio(file), AssetPath(name)));
        return name;
    }
    // Runs frames as the game does until the next track waits loaded.
    bool RunFramesUntilTheNextTrackIsQueued(LinuxSoundSystem* sound)
    {
        return vktest::WaitFor(
            [sound]
            {
                sound->Update();
                return sound->IsNextTrackQueued();
            });
    }
};

// Once the next track is loaded ahead, the end of the current one starts it on the audio
// thread: it plays before any frame runs, and the main thread only takes it over. The tracks
// are sines at a steady level, so that any silence in the recording is the change's own.
TEST_F(TrackChangeTest, TheNextTrackStartsWithoutWaitingForAFrame)
{
    vktest::WriteSineWav(AssetPath("music/first.wav"), 1.0, 441, 16000);
    vktest::WriteSineWav(AssetPath("music/second.wav"), 1.0, 551, 16000);
    const std::string first = "music/first.wav", second = "music/second.wav";
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3(first);
    sound->EnqueueMp3(second);
    sound->PlayMusic();
    ASSERT_TRUE(RunFramesUntilTheNextTrackIsQueued(sound));
    // No frame from here on until the first track has ended.
    ASSERT_TRUE(vktest::WaitFor([sound] { return sound->IsTrackEndPending(); }));
    {
        AudioThreadHeld held;
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
        EXPECT_EQ(sound->GetPlaylist().front(), first);
        EXPECT_FALSE(sound->IsNextTrackQueued());
    }
    sound->Update();
    EXPECT_FALSE(sound->IsTrackEndPending());
    EXPECT_EQ(sound->GetPlaylist(), (std::list<std::string>{second, first}));
    // The second track is queued in turn: the first one comes round again the same way.
    ASSERT_TRUE(RunFramesUntilTheNextTrackIsQueued(sound));
    ASSERT_TRUE(vktest::WaitFor([sound] { return sound->IsTrackEndPending(); }));
    sound->Update();
    EXPECT_EQ(sound->GetPlaylist(), (std::list<std::string>{first, second}));
    SDL_Delay(200);
    StopSoundSystem();
    // Waiting for a frame would leave at least the rest of the buffer in which a track ended
    // silent, and a whole buffer (23 ms) when the frame came late; here the new track fills
    // that rest. The fade-in starts at a volume of 1/128, which rounds only the few samples
    // around the sine's zero crossings to 0.
    double longest = LongestSilenceMs(vktest::ReadPcm(DiskFile()));
    printf("longest digital silence with two changes of track: %.2f ms\n", longest);
    EXPECT_LT(longest, 1.0);
}

// A queued file that holds no music starts and ends at once; the main thread then takes it
// over and moves on to the next entry, as when it had loaded that file itself.
TEST_F(TrackChangeTest, AQueuedTrackThatEndsAtOnceHandsOnAsBefore)
{
    std::string real = ShipTrack("tessst.mp3", "real.mp3");
    vktest::WriteBytes(AssetPath("music/broken.mp3"), "no music");
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3(real);
    sound->EnqueueMp3("music/broken.mp3");
    sound->PlayMusic();
    ASSERT_TRUE(RunFramesUntilTheNextTrackIsQueued(sound));
    ASSERT_TRUE(vktest::WaitFor([sound] { return sound->IsTrackEndPending(); }));
    // The frames take over the broken track, see its end and go on to the real one.
    ASSERT_TRUE(vktest::WaitFor(
        [sound]
        {
            sound->Update();
            return sound->GetPlaylist().front() == "music/real.mp3";
        },
        1.0));
    EXPECT_EQ(sound->GetPlaylist(), (std::list<std::string>{real, "music/broken.mp3"}));
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}
} // namespace
