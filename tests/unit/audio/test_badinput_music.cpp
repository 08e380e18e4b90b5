// Broken music files under "assets/music/" (the only place music is read from): the game stays
// silent for them, a cut track plays what it has, and either way the playlist goes on.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/linuxsound.h"
#include "audiofixture.h"

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class BadMusicTest : public vktest::AudioTest
{
};
} // namespace

// The decoder takes any file named .mp3 for a track; one that holds no music ends at once,
// silently, and the end is handled as for a whole track: the next entry plays.
TEST_F(BadMusicTest, FilesWithoutMusicEndAtOnceAndTheListGoesOn)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"a line of text", "this is no music\n"},
        {"an image", ReadFile("assets/level1.png")},
    };
    ASSERT_TRUE(
        vktest::CopyFile(vktest::ThirdPartyAudio("test2.mp3"), AssetPath("music/next.mp3")));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        vktest::WriteBytes(AssetPath("music/broken.mp3"), c.bytes);
        LinuxSoundSystem* sound = StartSoundSystem();
        sound->EnqueueMp3("music/broken.mp3");
        sound->EnqueueMp3("music/next.mp3");
        sound->PlayMusic();
        ASSERT_TRUE(vktest::WaitFor([sound] { return sound->IsTrackEndPending(); }));
        sound->Update();
        EXPECT_EQ(sound->GetPlaylist().front(), "music/next.mp3");
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        StopSoundSystem();
    }
}

// A playlist of one broken track was once reopened from disk at every end, frame after frame.
// After its third end at once it is named, once, and left silent until the playlist changes.
TEST_F(BadMusicTest, ALoneBrokenTrackIsTriedOnceUntilThePlaylistChanges)
{
    vktest::WriteBytes(AssetPath("music/broken.mp3"), "no music");
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3("music/broken.mp3");
    testing::internal::CaptureStderr();
    sound->PlayMusic();
    for (int end = 0; end < 3; end++)
    {
        ASSERT_TRUE(vktest::WaitFor([sound] { return sound->IsTrackEndPending(); })) << end;
        sound->Update();
    }
    // No new load, so no new end: the frames that follow do nothing.
    for (int frame = 0; frame < 10; frame++)
    {
        SDL_Delay(30);
        EXPECT_FALSE(sound->IsTrackEndPending()) << frame;
        sound->Update();
    }
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Music assets/music/broken.mp3 ends as soon as it starts: it holds no music, not "
              "playing it again\n");
    EXPECT_EQ(sound->GetPlaylist().size(), 1u);

    // A new track moves the playlist on: the broken one gets its turn again, then the next.
    ASSERT_TRUE(
        vktest::CopyFile(vktest::ThirdPartyAudio("test2.mp3"), AssetPath("music/next.mp3")));
    sound->EnqueueMp3("music/next.mp3");
    sound->PlayMusic();
    ASSERT_TRUE(vktest::WaitFor([sound] { return sound->IsTrackEndPending(); }));
    sound->Update();
    EXPECT_EQ(sound->GetPlaylist().front(), "music/next.mp3");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

// A named pipe under the track's name would block the load until a writer came: no music.
TEST_F(BadMusicTest, APipeInPlaceOfTheTrackIsNoMusic)
{
    ASSERT_EQ(mkfifo(AssetPath("music/pipe.mp3").c_str(), 0666), 0);
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3("music/pipe.mp3");
    alarm(10);
    sound->PlayMusic();
    alarm(0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_FALSE(sound->IsTrackEndPending());
}

TEST_F(BadMusicTest, AFolderInPlaceOfTheTrackEndsAtOnce)
{
    ASSERT_EQ(mkdir(AssetPath("music/folder.mp3").c_str(), 0755), 0);
    ASSERT_TRUE(
        vktest::CopyFile(vktest::ThirdPartyAudio("test2.mp3"), AssetPath("music/next.mp3")));
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3("music/folder.mp3");
    sound->EnqueueMp3("music/next.mp3");
    sound->PlayMusic();
    ASSERT_TRUE(vktest::WaitFor([sound] { return sound->IsTrackEndPending(); }));
    sound->Update();
    EXPECT_EQ(sound->GetPlaylist().front(), "music/next.mp3");
}

// The first tenth of a real track: it decodes up to the cut, ends, and the playlist rotates
// to the next track as after a whole one.
TEST_F(BadMusicTest, ACutTrackPlaysToItsCutAndTheListGoesOn)
{
    std::string whole = ReadFile(vktest::ThirdPartyAudio("tessst.mp3"));
    ASSERT_GT(whole.size(), 1000u);
    vktest::WriteBytes(AssetPath("music/cut.mp3"), whole.substr(0, whole.size() / 10));
    ASSERT_TRUE(
        vktest::CopyFile(vktest::ThirdPartyAudio("test2.mp3"), AssetPath("music/next.mp3")));
    LinuxSoundSystem* sound = StartSoundSystem();
    sound->EnqueueMp3("music/cut.mp3");
    sound->EnqueueMp3("music/next.mp3");
    sound->PlayMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    ASSERT_TRUE(vktest::WaitFor([sound] { return sound->IsTrackEndPending(); }));
    sound->Update();
    EXPECT_EQ(sound->GetPlaylist().front(), "music/next.mp3");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}
