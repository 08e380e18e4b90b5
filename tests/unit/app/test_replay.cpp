// The recording format: what the recorder writes reads back frame for frame with the very
// steps it was given; every kind of damage is refused with its reason; the level checksums
// follow the game's own file lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/replay.h"
#include "core/options.h"
#include "tempdir.h"

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* kHeader = "vaultkeep-replay 1 level1.png=0123456789abcdef level2.png=missing\n";
} // namespace

TEST(Replay, WhatTheRecorderWritesReadsBackExactly)
{
    vktest::TempDir folder;
    vktest::ConfigFolderScope scope(folder.Path());
    folder.Write("level1.png", "not really a picture");
    Options.Reset();
    Options.GetSection("Game")->Set("PauseOnFocusLoss", 0);

    // Steps that only nine digits give back: the float that follows 1/60, and a tiny one.
    float odd = std::nextafter(1.0f / 60, 1.0f);
    ReplayRecorder recorder;
    std::string error;
    std::string path = folder.File("game.rec");
    ASSERT_TRUE(recorder.Open(path, {"level1.png", "level9.png"}, &error)) << error;
    recorder.Frame(733.5f);
    recorder.Touch(0, 960, 540);
    recorder.Touch(1, 300, -4);
    recorder.Key(1, 9);
    recorder.Key(0, 2);
    recorder.Focus(0, 3);
    recorder.Touch(2, 301, 5);
    recorder.Frame(odd);
    recorder.Frame(1e-7f);
    recorder.Close();

    Replay replay;
    ASSERT_TRUE(replay_Load(path, &replay, &error)) << error;
    ASSERT_EQ(replay.levels.size(), 2u);
    EXPECT_EQ(replay.levels[0].first, "level1.png");
    EXPECT_EQ(replay.levels[0].second, replay_FileChecksum("level1.png"));
    EXPECT_EQ(replay.levels[1].second, "missing");
    ASSERT_EQ(replay.gameOptions.size(), 1u);
    EXPECT_EQ(replay.gameOptions[0].first, "PauseOnFocusLoss");
    EXPECT_EQ(replay.gameOptions[0].second, "0");
    ASSERT_EQ(replay.frames.size(), 3u);
    EXPECT_EQ(replay.frames[0].step, 733.5f);
    EXPECT_EQ(replay.frames[1].step, odd);
    EXPECT_EQ(replay.frames[2].step, 1e-7f);
    EXPECT_TRUE(replay.frames[0].events.empty());
    EXPECT_TRUE(replay.frames[2].events.empty());
    const std::vector<ReplayEvent>& e = replay.frames[1].events;
    ASSERT_EQ(e.size(), 6u);
    EXPECT_TRUE(e[0].kind == ReplayEvent::Kind::Move && e[0].a == 960 && e[0].b == 540);
    EXPECT_TRUE(e[1].kind == ReplayEvent::Kind::Press && e[1].a == 300 && e[1].b == -4);
    EXPECT_TRUE(e[2].kind == ReplayEvent::Kind::KeyDown && e[2].a == 9);
    EXPECT_TRUE(e[3].kind == ReplayEvent::Kind::KeyUp && e[3].a == 2);
    EXPECT_TRUE(e[4].kind == ReplayEvent::Kind::Focus && e[4].a == 0 && e[4].b == 3);
    EXPECT_TRUE(e[5].kind == ReplayEvent::Kind::Release && e[5].a == 301 && e[5].b == 5);

    std::string text = ReadAll(path);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "vaultkeep-replay 1 level1.png=" + replay_FileChecksum("level1.png") +
                  " level9.png=missing");
    Options.Reset();
}

TEST(Replay, DamagedFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "the file is empty"},
        {"\x89PNG\r\n\x1a\n", "line 1: this is no recording"},
        {"vaultkeep-replay\n", "line 1: the format version is missing"},
        {"vaultkeep-replay 2 level1.png=missing\nend 0\n",
         "line 1: format version 2; this program"},
        {"vaultkeep-replay 1 level1.png=xyz\nend 0\n", "line 1: bad level checksum"},
        {std::string(kHeader) + "f 1 0.016\npress 1 2\n", "the file is cut off after frame 1"},
        {std::string(kHeader) + "f 1 0.016\nf 2 0.0", "the file is cut off after frame 2"},
        {std::string(kHeader) + "f 1 0.016\nend 2\n", "line 3: the file says 2 frames but holds 1"},
        {std::string(kHeader) + "f 2 0.016\nend 1\n", "line 2: frame 2 where frame 1 was due"},
        {std::string(kHeader) + "press 1 2\nend 0\n", "line 2: input before the first frame"},
        {std::string(kHeader) + "f 1 nan\nend 1\n", "line 2: bad frame line"},
        {std::string(kHeader) + "f 1 -0.5\nend 1\n", "line 2: bad frame line"},
        {std::string(kHeader) + "f 1 1e39\nend 1\n", "line 2: bad frame line"},
        {std::string(kHeader) + "f 1 0.1\npress 1 99999999\nend 1\n", "line 3: bad \"press\" line"},
        {std::string(kHeader) + "f 1 0.1\nkeydown -1\nend 1\n", "line 3: bad \"keydown\" line"},
        {std::string(kHeader) + "f 1 0.1\nfocus 2 1\nend 1\n", "line 3: bad \"focus\" line"},
        {std::string(kHeader) + "f 1 0.1\njump 3\nend 1\n", "line 3: unknown line \"jump\""},
        {std::string(kHeader) + "f 1 0.1\n\nend 1\n", "line 3: empty line"},
        {std::string(kHeader) + "f 1 0.1\nend 1\nf 2 0.1\n", "line 4: text after the \"end\" line"},
        {std::string(kHeader) + "f 1 0.1\noption Game_A=1\nend 1\n",
         "line 3: an option after the first frame"},
        {std::string(kHeader) + "option\nend 0\n", "line 2: bad \"option\" line"},
        {std::string(kHeader) + "option Sound_A=1\nend 0\n", "line 2: bad \"option\" line"},
        {std::string(kHeader) + std::string("f 1 0.1\0\nend 1\n", 15),
         "line 2: the file holds a zero byte"},
    };
    for (const Case& c : cases)
    {
        Replay replay;
        std::string error;
        EXPECT_FALSE(replay_Parse(c.text, &replay, &error)) << c.reason;
        EXPECT_EQ(error.compare(0, c.reason.size(), c.reason), 0)
            << "expected \"" << c.reason << "\", got \"" << error << "\"";
    }
    Replay replay;
    std::string error;
    EXPECT_TRUE(
        replay_Parse(std::string(kHeader) + "option Game_Key=a b\nend 0\n", &replay, &error))
        << error;
    ASSERT_EQ(replay.gameOptions.size(), 1u);
    EXPECT_EQ(replay.gameOptions[0].second, "a b");
}

TEST(Replay, LevelChecksumsFollowTheLookupAndNameTheFileThatDiffers)
{
    vktest::TempDir folder;
    vktest::ConfigFolderScope scope(folder.Path());
    folder.Write("level1.png", "first");
    std::string first = replay_FileChecksum("level1.png");
    EXPECT_EQ(first.size(), 16u);
    Replay replay;
    replay.levels = {{"level1.png", first}, {"level7.png", "missing"}};
    std::string error;
    EXPECT_TRUE(replay_CheckLevels(replay, &error)) << error;

    folder.Write("level1.png", "second");
    EXPECT_NE(replay_FileChecksum("level1.png"), first);
    EXPECT_FALSE(replay_CheckLevels(replay, &error));
    EXPECT_NE(error.find("another level1.png"), std::string::npos) << error;
}

TEST(Replay, AMissingFileIsNamed)
{
    Replay replay;
    std::string error;
    EXPECT_FALSE(replay_Load("/no/such/file.rec", &replay, &error));
    EXPECT_NE(error.find("/no/such/file.rec"), std::string::npos) << error;
}
