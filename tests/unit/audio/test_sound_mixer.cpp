// The SDL_mixer back end against the real mixer: device, samples, failure fallbacks, music
// playlist and volumes, heard through SDL's disk audio driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <cctype>
#include <cstdlib>
#include <list>
#include <string>

#include "audio/linuxsound.h"
#include "audiofixture.h"

using vktest::AudioTest;

namespace
{
// A 16-bit little-endian WAV header and data built field by field, for broken variants.
std::string Wave(unsigned formatTag, unsigned channels, unsigned rate, unsigned bits,
                 unsigned dataBytes, unsigned claimedDataBytes)
{
    std::string out;
    // Writes the lowest byte first, as WAV requires: 44100 is 0xAC44 and becomes 44 AC 00 00 in
    // four bytes.
    auto put = [&out](unsigned value, int bytes)
    {
        for (int i = 0; i < bytes; i++)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    // Bytes per frame, in whole-number division: two channels of 16 bits give 4, two of 13 bits
    // give 26 / 8 = 3, and zero channels give 0.
    unsigned align = channels * bits / 8;
    out += "RIFF";
    // The 36 bytes are the word WAVE (4), the fmt chunk (8 + 16) and the head of the data chunk
    // (8). This size follows the data really written, even when the data chunk claims another.
    put(36 + dataBytes, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(formatTag, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * align, 4);
    put(align, 2);
    put(bits, 2);
    out += "data";
    // A claim larger than dataBytes makes a cut file: truncated.wav claims 100000 bytes and holds
    // 100.
    put(claimedDataBytes, 4);
    out += std::string(dataBytes, '\0');
    return out;
}

std::string PcmWave(unsigned channels, unsigned rate)
{
    // Format tag 1 is plain PCM. The 400 bytes of data match the claim, so a broken row built with
    // this differs just in its channels or its rate.
    return Wave(1, channels, rate, 16, 400, 400);
}

bool IsDecoded(SoundSample* sample)
{
    // A placeholder is a different class, so the cast gives null for it, as it does for a null
    // sample.
    LinuxSoundSample* decoded = dynamic_cast<LinuxSoundSample*>(sample);
    return decoded != nullptr && decoded->GetChunk() != nullptr;
}

// Plays the sample and lets the mixer finish it.
void PlayToTheEnd(const SoundSampleRef& sample)
{
    // The caller's handle keeps the sample alive while it plays. Mix_Playing(-1) counts the busy
    // channels, so 0 means that the mixer is done with it.
    sample.Play();
    EXPECT_TRUE(vktest::WaitFor([] { return Mix_Playing(-1) == 0; }));
}

// Holds the audio thread between two buffers, so that the mixer's state can be read right
// after a call without the (fast-running) disk device moving on. SDL's audio lock is
// recursive, so the mixer's own locking inside works.
class AudioThreadHeld
{
public:
    // Do not wait for the end of a sample or track while one of these exists: the audio thread
    // stands still, so the end cannot come. Declare it in a block, or last in a test, so that it
    // lets go before anything has to wait.
    AudioThreadHeld() { SDL_LockAudio(); }
    ~AudioThreadHeld() { SDL_UnlockAudio(); }
};

const int kSineAmplitude = 16000;
} // namespace

TEST_F(AudioTest, DeviceOpensInTheProgramsFormatWithMp3Music)
{
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u); // only video, as in the program
    // Capturing starts before the sound system does, because the messages checked below would be
    // printed while it opens the device.
    testing::internal::CaptureStderr();
    LinuxSoundSystem* sound = StartSoundSystem();
    std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(sound->IsAudioOpen());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns how often the device has been opened: 1 now, and 0 after the shutdown
    // below.
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(format, AUDIO_S16SYS);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(Mix_AllocateChannels(-1), 8); // the mixer's default, left alone

    // This mixer's Mix_Init denies MP3 although its decoders play it.
    EXPECT_TRUE(sound->IsMp3Enabled());
    EXPECT_EQ(errors.find("Failed to initialize MP3 playback"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Mix_OpenAudio"), std::string::npos) << errors;
    EXPECT_EQ(sound->GetMusicVolume(), 75);
    EXPECT_EQ(sound->GetSampleVolume(), 75);
    EXPECT_EQ(LinuxSoundSystem::mSoundSystemInstance, sound);

    StopSoundSystem();
    // Shutdown must undo all of it: the static instance pointer, the open device and SDL's audio
    // subsystem. The end-of-track hook is static, so a pointer left behind would lead it to a
    // destroyed object.
    EXPECT_EQ(LinuxSoundSystem::mSoundSystemInstance, nullptr);
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// A played sample reaches the device scaled by the sample volume: the sine's peak of 16000
// comes out as 16000 * (v * 128 / 100) / 128, exactly, since nothing else is mixed in.
class SampleVolumeHeard : public AudioTest, public testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(SampleVolumeHeard, SinePeakInTheRecording)
{
    vktest::WriteSineWav(AssetPath("tone.wav"), 0.1, 441, kSineAmplitude);
    LinuxSoundSystem* sound = StartSoundSystem();
    // Volume 75 becomes 75 * 128 / 100 = 96 for the mixer, and 16000 * 96 / 128 = 12000 is the
    // expected peak. The amplitude divides evenly at each tested volume, which allows an exact
    // comparison.
    sound->SetSampleVolume(GetParam().first);
    {
        // The block releases the handle before StopSoundSystem, since a handle must not outlive
        // the system that holds its count.
        SoundSampleRef tone = sound->LoadSample("tone.wav");
        ASSERT_TRUE(IsDecoded(*tone));
        PlayToTheEnd(tone);
    }
    // The device is closed before the recording is read, so that what was played has been written
    // out.
    StopSoundSystem();
    std::vector<int16_t> pcm = vktest::ReadPcm(DiskFile());
    // A tenth of a second at 44100 Hz is 4410 frames of two channels. A shorter recording would
    // mean that the tone was not played in full.
    ASSERT_GT(pcm.size(), 2u * 4410);
    EXPECT_EQ(vktest::PeakOf(pcm), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Volumes, SampleVolumeHeard,
                         testing::Values(std::make_pair(100, 16000), std::make_pair(75, 12000),
                                         std::make_pair(50, 8000), std::make_pair(0, 0)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info)
                         { return "Volume" + std::to_string(info.param.first); });

TEST_F(AudioTest, SampleInTheConfigurationFolderOverridesTheAsset)
{
    // The two files differ in amplitude alone, so the peak tells which was loaded: 4000 for the
    // asset, 16000 for the one in the configuration folder. Full volume leaves the peak unscaled.
    vktest::WriteSineWav(AssetPath("tone.wav"), 0.1, 441, 4000);
    vktest::WriteSineWav(ConfigPath("tone.wav"), 0.1, 441, kSineAmplitude);
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->SetSampleVolume(100);
    {
        SoundSampleRef tone = sound->LoadSample("tone.wav");
        PlayToTheEnd(tone);
    }
    StopSoundSystem();
    EXPECT_EQ(vktest::PeakOf(vktest::ReadPcm(DiskFile())), kSineAmplitude);
}

TEST_F(AudioTest, SameNameTwiceIsOneDecodedSampleWithTwoCounts)
{
    vktest::WriteSineWav(AssetPath("tone.wav"), 0.05, 441, kSineAmplitude);
    LinuxSoundSystem* sound = StartSoundSystem();
    {
        SoundSampleRef first = sound->LoadSample("tone.wav");
        SoundSampleRef second = sound->LoadSample("tone.wav");
        EXPECT_TRUE(IsDecoded(*first));
        EXPECT_EQ(*first, *second);
        EXPECT_EQ(sound->GetSampleCount("tone.wav"), 2);
        // The braces are needed: with parentheses this line would declare a function instead of a
        // handle.
        SoundSampleRef fromEmpty{SoundSampleRef()};
        EXPECT_EQ(*fromEmpty, nullptr);
        // Self-assignment must leave the count at 2, one for each handle.
        first = first;
        EXPECT_EQ(sound->GetSampleCount("tone.wav"), 2);
    }
    EXPECT_EQ(sound->GetSampleCount("tone.wav"), 0);
}

TEST_F(AudioTest, MissingFileIsASilentPlaceholderWithoutAMessage)
{
    LinuxSoundSystem* sound = StartSoundSystem();
    testing::internal::CaptureStderr();
    {
        SoundSampleRef missing = sound->LoadSample("nothere.wav");
        ASSERT_NE(*missing, nullptr);
        EXPECT_EQ(dynamic_cast<LinuxSoundSample*>(*missing), nullptr);
        EXPECT_EQ(missing->GetName(), "nothere.wav");
        EXPECT_EQ(sound->GetSampleCount("nothere.wav"), 1);
        missing.Play();
        // Playing the placeholder must not take up a mixer channel.
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "");
    EXPECT_EQ(sound->GetSampleCount("nothere.wav"), 0);
}

struct BrokenSound
{
    // Serves as the file name of the asset and, up to the dot, as the name of the test case.
    const char* name;
    std::string bytes;
    const char* reason; // what follows "Mix_LoadWAV: "; empty when it is SDL's own wording
};

// GoogleTest calls this to print a parameter; otherwise it would dump the raw bytes of the struct.
// It is found through the parameter's type, so it has to stay in the same namespace as
// BrokenSound.
void PrintTo(const BrokenSound& row, std::ostream* out)
{
    *out << row.name;
}

class BrokenSoundFile : public AudioTest, public testing::WithParamInterface<BrokenSound>
{
};

TEST_P(BrokenSoundFile, IsReportedAndBecomesASilentPlaceholder)
{
    const BrokenSound& broken = GetParam();
    vktest::WriteBytes(AssetPath(broken.name), broken.bytes);
    LinuxSoundSystem* sound = StartSoundSystem();
    testing::internal::CaptureStderr();
    {
        SoundSampleRef sample = sound->LoadSample(broken.name);
        ASSERT_NE(*sample, nullptr);
        EXPECT_EQ(dynamic_cast<LinuxSoundSample*>(*sample), nullptr);
        EXPECT_EQ(sample->GetName(), broken.name);
        EXPECT_EQ(sound->GetSampleCount(broken.name), 1);
        sample.Play();
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
    std::string errors = testing::internal::GetCapturedStderr();
    std::string expected = std::string("Mix_LoadWAV: ") + broken.reason;
    // rfind with position 0 tries the start alone, which makes this a test for a prefix. For rows
    // with an empty reason it asks for "Mix_LoadWAV: " and leaves SDL's wording open.
    EXPECT_EQ(errors.rfind(expected, 0), 0u) << errors;
    EXPECT_GT(errors.size(), std::string("Mix_LoadWAV: \n").size()) << errors;
    EXPECT_EQ(errors.back(), '\n');
    // The decoder's reason does not say which file; the next line does.
    EXPECT_NE(
        errors.find(std::string("\nSound ") + broken.name + " cannot be used; it stays silent\n"),
        std::string::npos)
        << errors;
}

// A broken sound of the per-user folder gives way to the shipped one, with a line naming it.
TEST_F(AudioTest, ABrokenPerUserSoundGivesTheShippedSound)
{
    // The shipped file is a real recording and the per-user one is text, so a decoded sample below
    // can come from the shipped file alone.
    ASSERT_TRUE(
        vktest::CopyFile(vktest::ThirdPartyAudio("Audacity-16bit.wav"), AssetPath("door.wav")));
    vktest::WriteBytes(ConfigPath("door.wav"), "no sound");
    LinuxSoundSystem* sound = StartSoundSystem();
    testing::internal::CaptureStderr();
    SoundSampleRef sample = sound->LoadSample("door.wav");
    std::string errors = testing::internal::GetCapturedStderr();
    LinuxSoundSample* decoded = dynamic_cast<LinuxSoundSample*>(*sample);
    ASSERT_NE(decoded, nullptr) << errors;
    EXPECT_NE(decoded->GetChunk(), nullptr);
    // Both messages are expected in this order: first why the per-user file failed, then which
    // sound is used instead.
    EXPECT_EQ(errors.rfind("Mix_LoadWAV: ", 0), 0u) << errors;
    EXPECT_NE(errors.find("\nCannot use sound door.wav from the per-user folder; using the shipped "
                          "sound\n"),
              std::string::npos)
        << errors;
}

// The header of an AIFF file at 2 Hz, a format the mixer's AIFF reader would crash on.
std::string TinyRateAiff()
{
    // AIFF numbers are big-endian. The chunk claims 0x12 = 18 bytes: 2 channels, 16 frames and 16
    // bits take 8 of them, and the rate on the next line takes 10. The lengths are passed because
    // the literals contain zero bytes.
    std::string comm("COMM\0\0\0\x12\0\x02\0\0\0\x10\0\x10", 16);
    comm += std::string("\x40\x00\x80\0\0\0\0\0\0\0", 10); // 2.0 as an 80-bit float
    // The size 0x48 = 72 covers two zero fields of 4 bytes and the 64 bytes of sound: 16 frames of
    // 2 channels with 2 bytes each.
    std::string ssnd("SSND\0\0\0\x48\0\0\0\0\0\0\0\0", 16);
    ssnd += std::string(64, '\0');
    std::string body = "AIFF" + comm + ssnd;
    // The body is 4 + 26 + 80 = 110 bytes long, so its size fits in the last of the four size
    // bytes. A body of more than 255 bytes would need the others as well.
    return std::string("FORM\0\0\0", 7) + static_cast<char>(body.size()) + body;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSoundFile,
    testing::Values(
        BrokenSound{"empty.wav", "", "empty.wav is not a RIFF WAVE file"},
        BrokenSound{"text.wav", "this is no sound\n", "text.wav is not a RIFF WAVE file"},
        BrokenSound{"aiff.wav", TinyRateAiff(), "aiff.wav is not a RIFF WAVE file"},
        BrokenSound{"header.wav", std::string("RIFF\x24\0\0\0WAVE", 12), ""},
        BrokenSound{"truncated.wav", Wave(1, 2, 44100, 16, 100, 100000), ""},
        BrokenSound{"float.wav", Wave(3, 2, 44100, 32, 400, 400), ""},
        BrokenSound{"bits13.wav", Wave(1, 2, 44100, 13, 400, 400), ""},
        BrokenSound{"nochannels.wav", PcmWave(0, 44100), "nochannels.wav has no channels"},
        BrokenSound{"rate0.wav", PcmWave(2, 0), "rate0.wav has an unsupported sample rate of 0 Hz"},
        BrokenSound{"rate2.wav", PcmWave(1, 2), "rate2.wav has an unsupported sample rate of 2 Hz"},
        BrokenSound{"rate999.wav", PcmWave(1, 999),
                    "rate999.wav has an unsupported sample rate of 999 Hz"},
        BrokenSound{"rate768001.wav", PcmWave(2, 768001),
                    "rate768001.wav has an unsupported sample rate of 768001 Hz"},
        BrokenSound{"rate100M.wav", PcmWave(2, 100000000),
                    "rate100M.wav has an unsupported sample rate of 100000000 Hz"}),
    [](const testing::TestParamInfo<BrokenSound>& info)
    {
        // Test names may not contain a dot, so "rate0.wav" becomes "rate0". Two files that differ
        // only after the dot would clash.
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST_F(AudioTest, SampleRatesAtTheEdgesOfTheAcceptedRangeDecode)
{
    // These are the first accepted rates at either end; the broken files with 999 and 768001 Hz
    // lie just outside. The high file has 6 channels of 8 bits, so 6 bytes a frame, and its 4800
    // bytes make 800 frames, about a millisecond.
    vktest::WriteBytes(AssetPath("low.wav"), Wave(1, 1, 1000, 8, 400, 400));
    vktest::WriteBytes(AssetPath("high.wav"), Wave(1, 6, 768000, 8, 4800, 4800));
    LinuxSoundSystem* sound = StartSoundSystem();
    SoundSampleRef low = sound->LoadSample("low.wav");
    SoundSampleRef high = sound->LoadSample("high.wav");
    EXPECT_TRUE(IsDecoded(*low));
    EXPECT_TRUE(IsDecoded(*high));
}

struct ThirdPartySample
{
    const char* file;
    const char* reason; // null when the mixer decodes it
};

void PrintTo(const ThirdPartySample& row, std::ostream* out)
{
    *out << row.file;
}

class ThirdPartySampleFile : public AudioTest, public testing::WithParamInterface<ThirdPartySample>
{
};

TEST_P(ThirdPartySampleFile, LoadsThroughTheRealMixer)
{
    const ThirdPartySample& row = GetParam();
    // The file is copied into the assets under its own name, so it goes through the usual lookup
    // and its name appears in the messages.
    ASSERT_TRUE(vktest::CopyFile(vktest::ThirdPartyAudio(row.file), AssetPath(row.file)));
    LinuxSoundSystem* sound = StartSoundSystem();
    testing::internal::CaptureStderr();
    SoundSampleRef sample = sound->LoadSample(row.file);
    std::string errors = testing::internal::GetCapturedStderr();
    if (row.reason == nullptr)
    {
        ASSERT_TRUE(IsDecoded(*sample)) << errors;
        // The static cast is good because IsDecoded has already proved the type. A length above 0
        // shows that the mixer got sound out of the file and not just a header.
        EXPECT_GT(static_cast<LinuxSoundSample*>(*sample)->GetChunk()->alen, 0u);
        EXPECT_EQ(errors, "");
    }
    else
    {
        EXPECT_FALSE(IsDecoded(*sample));
        // The whole output is compared, so a refused file must give these two lines and nothing
        // more.
        EXPECT_EQ(errors, std::string("Mix_LoadWAV: ") + row.reason + "\nSound " + row.file +
                              " cannot be used; it stays silent\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ThirdPartySampleFile,
    testing::Values(ThirdPartySample{"16-bit-8kHz-noBext-mono.wav", nullptr},
                    ThirdPartySample{"16bit-8kHz-stereo.wav", nullptr},
                    ThirdPartySample{"8bit-16kHz-bext-mono.wav", nullptr},
                    ThirdPartySample{"Audacity-16bit.wav", nullptr},
                    ThirdPartySample{"lmms16bit.wav", nullptr},
                    ThirdPartySample{"pcmwaveformat-16bit-44100Hz-mono.wav", nullptr},
                    ThirdPartySample{"pcmwaveformat-8bit-44100Hz-mono.wav", nullptr},
                    ThirdPartySample{"waveformatex-16bit-44100Hz-stereo.wav", nullptr},
                    ThirdPartySample{"waveformatex-8bit-11025Hz-mono.wav", nullptr},
                    // SDL 1.2 does not read WAVE_FORMAT_EXTENSIBLE.
                    ThirdPartySample{"pop.wav", "Unknown WAVE data format: 0xfffe"},
                    // Music files are no sound effects.
                    ThirdPartySample{"tessst.mp3", "tessst.mp3 is not a RIFF WAVE file"}),
    [](const testing::TestParamInfo<ThirdPartySample>& info)
    {
        std::string name;
        // Characters other than letters and digits become underscores, as test names demand:
        // "pop.wav" gives "pop_wav". The cast matters because isalnum is undefined for negative
        // values, which a plain char may have.
        for (const char* c = info.param.file; *c != '\0'; c++)
            name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

struct VolumeCase
{
    int requested;
    // The request limited to 0 to 100: 150 is stored as 100 and -5 as 0.
    int stored;
    // The stored value on the mixer's scale of 0 to 128, as stored * 128 / 100 with the fraction
    // dropped: 70 gives 89.6 and so 89, and 1 gives 1.28 and so 1.
    int mixer;
};

void PrintTo(const VolumeCase& row, std::ostream* out)
{
    *out << row.requested << " -> " << row.stored << " (mixer " << row.mixer << ")";
}

class VolumeSetting : public AudioTest, public testing::WithParamInterface<VolumeCase>
{
};

TEST_P(VolumeSetting, ClampsAndScalesToTheMixer)
{
    const VolumeCase& row = GetParam();
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->SetMusicVolume(row.requested);
    sound->SetSampleVolume(row.requested);
    EXPECT_EQ(sound->GetMusicVolume(), row.stored);
    EXPECT_EQ(sound->GetSampleVolume(), row.stored);
    // A volume of -1 asks for the current value without changing it.
    EXPECT_EQ(Mix_VolumeMusic(-1), row.mixer);
    EXPECT_EQ(Mix_Volume(-1, -1), row.mixer);
    // Mix_Volume(-1, -1) reports an average over the channels, which could hide one that differs,
    // so they are also checked one by one.
    for (int channel = 0; channel < Mix_AllocateChannels(-1); channel++)
        EXPECT_EQ(Mix_Volume(channel, -1), row.mixer) << "channel " << channel;
}

INSTANTIATE_TEST_SUITE_P(Cases, VolumeSetting,
                         testing::Values(VolumeCase{150, 100, 128}, VolumeCase{-5, 0, 0},
                                         VolumeCase{100, 100, 128}, VolumeCase{75, 75, 96},
                                         VolumeCase{70, 70, 89}, VolumeCase{1, 1, 1},
                                         VolumeCase{0, 0, 0}),
                         [](const testing::TestParamInfo<VolumeCase>& info)
                         {
                             // Test names cannot hold a minus sign, so -5 becomes "Minus5" and 150
                             // becomes "Set150".
                             int v = info.param.requested;
                             return (v < 0 ? "Minus" : "Set") + std::to_string(std::abs(v));
                         });

class MusicTest : public AudioTest
{
protected:
    // Puts a third-party MP3 under "assets/music/" and returns its playlist name.
    std::string ShipTrack(const char* file)
    {
        std::string name = std::string("music/") + file;
        EXPECT_TRUE(vktest::CopyFile(vktest::ThirdPartyAudio(file), AssetPath(name)));
        return name;
    }
    bool WaitForTrackEnd()
    {
        return vktest::WaitFor([this] { return mSound->IsTrackEndPending(); });
    }
};

class Mp3Track : public MusicTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(Mp3Track, StartsFadingIn)
{
    std::string track = ShipTrack(GetParam());
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3(track);
    // Taken before PlayMusic. The disk device runs fast, so without the hold the fade, or even the
    // track, could be over before the checks read the mixer.
    AudioThreadHeld held;
    sound->PlayMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_MP3_MAD);
}

INSTANTIATE_TEST_SUITE_P(ThirdParty, Mp3Track, testing::Values("tessst.mp3", "test2.mp3"),
                         [](const testing::TestParamInfo<const char*>& info)
                         {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// Music at full volume is heard; at volume 0 the recording stays silent.
class MusicVolumeHeard : public MusicTest, public testing::WithParamInterface<int>
{
};

TEST_P(MusicVolumeHeard, OverAWholeTrack)
{
    std::string track = ShipTrack("tessst.mp3");
    LinuxSoundSystem* sound = StartSoundSystem();
    // Set before the music starts, so that the volume applies from the first buffer on; for volume
    // 0 a single louder sample would spoil the silent recording.
    sound->SetMusicVolume(GetParam());
    sound->EnqueueMp3(track);
    sound->PlayMusic();
    ASSERT_TRUE(WaitForTrackEnd());
    StopSoundSystem();
    int peak = vktest::PeakOf(vktest::ReadPcm(DiskFile()));
    if (GetParam() == 0)
        EXPECT_EQ(peak, 0);
    else
        EXPECT_GT(peak, 1000);
}

INSTANTIATE_TEST_SUITE_P(Volumes, MusicVolumeHeard, testing::Values(100, 0),
                         [](const testing::TestParamInfo<int>& info)
                         { return "Volume" + std::to_string(info.param); });

TEST_F(MusicTest, MusicIsReadFromTheAssetsOnly)
{
    // A real track, but in the configuration folder, where a sample would be found. If music used
    // the same lookup as samples, it would play.
    ASSERT_TRUE(
        vktest::CopyFile(vktest::ThirdPartyAudio("tessst.mp3"), ConfigPath("override.mp3")));
    std::string shipped = ShipTrack("tessst.mp3");
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3("override.mp3");
    sound->EnqueueMp3(shipped);
    sound->PlayMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    // A missing track is no failure: it is simply silent, and Resume stays inert.
    sound->Pause();
    sound->Resume();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    AudioThreadHeld held;
    // A track that did not start has no end to report, so the end is signalled by hand. The
    // playlist then rotates, and the shipped track starts.
    sound->MusicFinished();
    EXPECT_EQ(sound->GetPlaylist().front(), shipped);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

// Music follows the shipped lookup order: $VAULTKEEP_DATA before "assets/". The track is heard
// from the given folder although "assets/" holds a file of that name with no music in it;
// without the variable that file is the one read, and the whole track stays silent.
TEST_F(MusicTest, MusicComesFromTheFirstShippedPlaceThatHoldsIt)
{
    vktest::TempDir given;
    given.Write("music/track.mp3", "");
    ASSERT_TRUE(
        vktest::CopyFile(vktest::ThirdPartyAudio("tessst.mp3"), given.File("music/track.mp3")));
    vktest::WriteBytes(AssetPath("music/track.mp3"), "no music");
    for (bool withVariable : {true, false})
    {
        SCOPED_TRACE(withVariable ? "VAULTKEEP_DATA set" : "VAULTKEEP_DATA unset");
        if (withVariable)
            setenv("VAULTKEEP_DATA", given.Path().c_str(), 1);
        LinuxSoundSystem* sound = StartSoundSystem();
        sound->EnqueueMp3("music/track.mp3");
        sound->PlayMusic();
        // The result is kept and checked further down. ASSERT leaves the test at once, and the
        // variable has to be unset first or it would carry over into later tests.
        bool ended = WaitForTrackEnd();
        StopSoundSystem();
        unsetenv("VAULTKEEP_DATA");
        ASSERT_TRUE(ended);
        // The second turn expects pure silence, so this file must hold the sound of the current
        // turn alone and nothing from the one before.
        int peak = vktest::PeakOf(vktest::ReadPcm(DiskFile()));
        if (withVariable)
            EXPECT_GT(peak, 1000);
        else
            EXPECT_EQ(peak, 0);
    }
}

TEST_F(MusicTest, ResumeBeforeAnyTrackDoesNothing)
{
    std::string track = ShipTrack("tessst.mp3");
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->Pause();
    ASSERT_EQ(Mix_PausedMusic(), 1);
    sound->Resume();
    // Still paused: with no track started, Resume must not touch the mixer. The same call works
    // below once PlayMusic has started a track.
    EXPECT_EQ(Mix_PausedMusic(), 1);

    sound->EnqueueMp3(track);
    AudioThreadHeld held;
    sound->PlayMusic();
    sound->Pause();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    sound->Resume();
    EXPECT_EQ(Mix_PausedMusic(), 0);
}

TEST_F(MusicTest, EndOfTrackHookOnlyRecordsAndUpdateRotates)
{
    std::string first = ShipTrack("tessst.mp3");
    std::string second = ShipTrack("test2.mp3");
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3(first);
    sound->EnqueueMp3(second);
    AudioThreadHeld held;
    sound->PlayMusic();

    // The hook only sets a flag because SDL_mixer forbids calling its functions from the
    // end-of-music callback. Loading and starting the next track is left to Update on the main
    // thread.
    LinuxSoundSystem::StaticMusicFinished(); // as the audio thread would
    EXPECT_TRUE(sound->IsTrackEndPending());
    EXPECT_EQ(sound->GetPlaylist().front(), first);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN); // the first track still plays

    // Clears the flag, moves the front entry to the back and starts the new front, so {first,
    // second} becomes {second, first}.
    sound->Update();
    EXPECT_FALSE(sound->IsTrackEndPending());
    EXPECT_EQ(sound->GetPlaylist(), (std::list<std::string>{second, first}));
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    sound->Update(); // nothing pending: nothing changes
    EXPECT_EQ(sound->GetPlaylist().front(), second);
}

TEST_F(MusicTest, PlaylistRotatesAtTheRealEndOfEachTrack)
{
    std::string first = ShipTrack("tessst.mp3");
    std::string second = ShipTrack("test2.mp3");
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3(first);
    sound->EnqueueMp3(second);
    sound->PlayMusic();

    ASSERT_TRUE(WaitForTrackEnd());
    // The audio thread only reported: the playlist and the mixer wait for the main thread.
    EXPECT_EQ(sound->GetPlaylist().front(), first);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    {
        // The block ends the hold before the next wait. With the audio thread still held, the
        // second track could not reach its end and the wait would fail.
        AudioThreadHeld held;
        sound->Update();
        EXPECT_EQ(sound->GetPlaylist(), (std::list<std::string>{second, first}));
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    }

    // The second track plays through to its own end, then the first comes round again.
    ASSERT_TRUE(WaitForTrackEnd());
    AudioThreadHeld held;
    sound->Update();
    EXPECT_EQ(sound->GetPlaylist(), (std::list<std::string>{first, second}));
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(MusicTest, SingleTrackRepeats)
{
    std::string track = ShipTrack("tessst.mp3");
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3(track);
    sound->PlayMusic();
    // With one entry the rotation puts the track back in front of itself, so the list looks
    // unchanged and the restart shows in the new fade-in.
    ASSERT_TRUE(WaitForTrackEnd());
    AudioThreadHeld held;
    sound->Update();
    EXPECT_EQ(sound->GetPlaylist(), std::list<std::string>{track});
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
}

TEST_F(AudioTest, WithoutADeviceEverythingStaysSilentAndRuns)
{
    // Has to come before StartSoundSystem, which is where the device is opened.
    UseAudioDriver("no-such-driver");
    vktest::WriteSineWav(AssetPath("tone.wav"), 0.05, 441, kSineAmplitude);
    ASSERT_TRUE(
        vktest::CopyFile(vktest::ThirdPartyAudio("tessst.mp3"), AssetPath("music/tessst.mp3")));
    testing::internal::CaptureStderr();
    LinuxSoundSystem* sound = StartSoundSystem();
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Mix_OpenAudio: No available audio device\n"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Failed to initialize MP3 playback\n"), std::string::npos) << errors;
    EXPECT_FALSE(sound->IsAudioOpen());
    EXPECT_FALSE(sound->IsMp3Enabled());

    // The volumes are limited and remembered even without a device, so the getters answer as
    // usual.
    sound->SetMusicVolume(150);
    sound->SetSampleVolume(-5);
    EXPECT_EQ(sound->GetMusicVolume(), 100);
    EXPECT_EQ(sound->GetSampleVolume(), 0);

    testing::internal::CaptureStderr();
    {
        SoundSampleRef tone = sound->LoadSample("tone.wav");
        // The file itself is good, but without an open device it cannot be decoded. The load gives
        // a placeholder, which is counted and can be played like any sample.
        EXPECT_FALSE(IsDecoded(*tone));
        EXPECT_EQ(sound->GetSampleCount("tone.wav"), 1);
        tone.Play();
    }
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.rfind("Mix_LoadWAV: ", 0), 0u) << errors;

    sound->EnqueueMp3("music/tessst.mp3");
    sound->PlayMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    sound->Pause();
    sound->Resume();
    sound->Update();
    // No track started, so no end was reported and Update had nothing to rotate.
    EXPECT_FALSE(sound->IsTrackEndPending());
    StopSoundSystem();
}

TEST(SoundMixerDeath, PlayMusicWithAnEmptyPlaylistIsABrokenInvariant)
{
    // The body runs in a child process, so the changed driver variable does not reach the other
    // tests. The parentheses in the pattern are escaped because it is a regular expression.
    EXPECT_DEATH(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            LinuxSoundSystem sound;
            sound.PlayMusic();
        },
        "Assertion '!mPlaylist.empty\\(\\)' failed at src/linuxsound:[0-9]+ in PlayMusic");
}
