// Broken and hostile options files as the program meets them: the System reads the per-user
// file at start-up and applies the two volumes. Whatever the file holds, the volumes end up at
// the value it names (clamped to 0..100) or at the default of 75, and the file is left as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/system.h"
#include "audio/sound.h"
#include "core/options.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class BadOptionsTest : public testing::Test
{
protected:
    // Starts a System over the per-user folder as the program does and reads back the volumes
    // it applied.
    void Start(int* music, int* samples)
    {
        Options.Reset();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        {
            System system;
            *music = system.mResources.mSoundSystem->GetMusicVolume();
            *samples = system.mResources.mSoundSystem->GetSampleVolume();
        }
        mOut = testing::internal::GetCapturedStdout();
        mErr = testing::internal::GetCapturedStderr();
    }

    vktest::TempDir mConfig;
    vktest::ConfigFolderScope mScope{mConfig.Path()};
    std::string mOut, mErr;
};
} // namespace

TEST_F(BadOptionsTest, AbsurdVolumesAreClampedOrIgnored)
{
    struct Case
    {
        const char* value;
        int volume;
    };
    const Case cases[] = {
        {"-5", 0},
        {"150", 100},
        {"2147483647", 100},
        {"-2147483648", 0},
        {"2147483648", 75},
        {"99999999999", 75},
        {"abc", 75},
        {"", 75},
        {" 42", 42},
        {"42abc", 42},
        {"+7", 7},
        {"0x10", 0},
        {"50\r", 50},
        {"1e9", 1},
        {"\t60", 60},
        {"--1", 75},
        // Longer numbers are read by their first ten characters: 1234567890, -123456789.
        {"12345678901", 100},
        {"-12345678901", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("value '") + c.value + "'");
        mConfig.Write("options", std::string("Sound_MusicVolume=") + c.value +
                                     "\nSound_SampleVolume=" + c.value + "\n");
        int music = -1, samples = -1;
        Start(&music, &samples);
        EXPECT_EQ(music, c.volume);
        EXPECT_EQ(samples, c.volume);
    }
}

TEST_F(BadOptionsTest, FilesThatAreNoOptionsLeaveTheDefaults)
{
    std::string junk;
    for (int i = 0; i < 4096; i++)
        junk += static_cast<char>((i * 131 + 7) % 256);
    struct Case
    {
        const char* what;
        std::string contents;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"only separators", "_=_=\n=_\n_\n="},
        {"an image", ReadFile("assets/level1.png")},
        {"a sound", ReadFile("assets/door.wav")},
        {"pseudo-random bytes", junk},
        {"one line of 2 MB without separators", std::string(2 << 20, 'x')},
        {"a key of 1 MB", "Sound_" + std::string(1 << 20, 'k') + "=10\n"},
        {"NUL before the volumes", std::string("\0Sound_MusicVolume=5\n", 21)},
        {"volumes in another section", "sound_MusicVolume=5\nSOUND_SampleVolume=5\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mConfig.Write("options", c.contents);
        int music = -1, samples = -1;
        Start(&music, &samples);
        EXPECT_EQ(music, 75);
        EXPECT_EQ(samples, 75);
        // Reading never writes: the player's file is left exactly as it was.
        EXPECT_EQ(ReadFile(mConfig.File("options")), c.contents);
    }
}

TEST_F(BadOptionsTest, AFolderNamedOptionsIsNoFile)
{
    mConfig.Write("options/inside", "Sound_MusicVolume=5\n");
    int music = -1, samples = -1;
    Start(&music, &samples);
    EXPECT_EQ(music, 75);
    EXPECT_EQ(samples, 75);
    EXPECT_EQ(mErr.find("Adding key"), std::string::npos);
}

// A link to a device that never ends once made the reader grow its buffer until memory ran out.
TEST_F(BadOptionsTest, ALinkToAnEndlessDeviceIsNoFile)
{
    ASSERT_EQ(symlink("/dev/zero", mConfig.File("options").c_str()), 0);
    int music = -1, samples = -1;
    Start(&music, &samples);
    EXPECT_EQ(music, 75);
    EXPECT_EQ(samples, 75);
}

TEST_F(BadOptionsTest, TheTokenStaysHiddenInABrokenFile)
{
    for (const char* text : {"\n\nUser_IdToken=secret-token\r\nUser_IdToken",
                             "Sound_MusicVolume 50\nUser_IdToken=secret-token\n",
                             "Sound_MusicVolume\nUSER_idTOKEN=secret-token"})
    {
        mConfig.Write("options", text);
        int music = -1, samples = -1;
        Start(&music, &samples);
        EXPECT_EQ(mOut.find("secret-token"), std::string::npos) << mOut;
        EXPECT_EQ(mErr.find("secret-token"), std::string::npos) << mErr;
    }
}
