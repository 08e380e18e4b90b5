// The recording format: what the recorder writes reads back frame for frame with the very
// steps it was given; every kind of damage is refused with its reason; the level checksums
// follow the game's own file lookup.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "app/replay.h"
#include "core/options.h"
#include "tempdir.h"

namespace
{
// Gives the whole file as one string. A file that does not open, or an empty one, gives an empty
// string and no error, so check that there is text before taking its last character.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* kHeader = "vaultkeep-replay 1 level1.png=0123456789abcdef level2.png=missing\n";
} // namespace

// Drives the recorder by hand, loads the file and compares each part: levels, options, steps and
// input. The header line is then checked as raw text too, so a mistake made alike by writer and
// reader would still show there.
TEST(Replay, WhatTheRecorderWritesReadsBackExactly)
{
    vktest::TempDir folder;
    vktest::ConfigFolderScope scope(folder.Path());
    folder.Write("level1.png", "not really a picture");
    Options.Reset();
    // An option that differs from nothing at all: after the Reset it is the single Game item, so
    // the loaded list must hold exactly this one, with the number turned into the text "0".
    Options.GetSection("Game")->Set("PauseOnFocusLoss", 0);

    // Steps that only nine digits give back: the float that follows 1/60, and a tiny one.
    float odd = std::nextafter(1.0f / 60, 1.0f);
    ReplayRecorder recorder;
    std::string error;
    std::string path = folder.File("game.rec");
    // One level that exists in the folder and one that does not, so that the header gets both
    // forms: a checksum for level1.png and the word "missing" for level9.png.
    ASSERT_TRUE(recorder.Open(path, {"level1.png", "level9.png"}, &error)) << error;
    // A Frame call takes the input reported since the call before it. Nothing came before this
    // one, so frame 1 has no events. The six inputs that follow go to the Frame(odd) call, and the
    // last frame is empty again.
    recorder.Frame(733.5f);
    // The first argument picks the kind: 0 reads back as Move, 1 as Press and 2 as Release. For
    // Key, 1 is KeyDown and 0 is KeyUp. Focus keeps both of its numbers, here 0 and 3, as a and b.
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
    // Exact equality is meant here. EXPECT_FLOAT_EQ accepts a few neighbouring floats, and odd is
    // the direct neighbour of 1/60, so a step written with too few digits would pass unnoticed.
    EXPECT_EQ(replay.frames[0].step, 733.5f);
    EXPECT_EQ(replay.frames[1].step, odd);
    EXPECT_EQ(replay.frames[2].step, 1e-7f);
    EXPECT_TRUE(replay.frames[0].events.empty());
    EXPECT_TRUE(replay.frames[2].events.empty());
    const std::vector<ReplayEvent>& e = replay.frames[1].events;
    // An ASSERT, because the lines below index up to e[5] and a shorter list would be read past
    // its end.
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
    // Options is shared by the whole test program, and a recorder writes its Game items into the
    // file, so the value set above must not stay behind for later recordings.
    Options.Reset();
}

// Each text is broken in one way and must be refused with a message that names the line. Cases
// ending in a full "end" line are damage in the middle; some lack the last line break and still
// count as damage, because what they hold cannot be the start of a valid file.
TEST(Replay, DamagedFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        // Texts with a zero byte are built with an explicit length, since a plain literal would
        // stop at the zero. "f 1 0.016", a line break, "press 1 2" and the zero make 9 + 1 + 9 + 1
        // = 20. Change the length together with the text.
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "the file is empty"},
        {"\x89PNG\r\n\x1a\n", "line 1: this is no recording"},
        {"vaultkeep-replay\n", "line 1: the format version is missing"},
        {"vaultkeep-replay 2 level1.png=missing\nend 0\n",
         "line 1: format version 2; this program"},
        {"vaultkeep-replay 1 level1.png=xyz\nend 0\n", "line 1: bad level checksum"},
        {"vaultkeep-replay 999999999999999999999\nend 0\n",
         "line 1: format version 999999999999999999999; this program reads version 1"},
        {"vaultkeep-replay one\nend 0\n", "line 1: format version one; this program"},
        {"vaultkeep-replay 1 level1.png=0123456789abcdef", "line 1: the file is cut off inside"},
        {"vaultkeep-replay 1 level1.png=0123", "line 1: bad level checksum"},
        {std::string(kHeader) + "f 1 0.016\nend 5", "line 3: the file says 5 frames but holds 1"},
        {std::string(kHeader) + "f 1 0.016\nend 1\nf", "line 4: text after the \"end\" line"},
        {std::string(kHeader) + std::string("f 1 0.016\npress 1 2\0", 20),
         "line 3: the file holds a zero byte"},
        {std::string(kHeader) + "f 1 x\nend 1\n", "line 2: bad frame line: the step \"x\" is no"},
        {std::string(kHeader) + "f 0 0.1\nend 1\n",
         "line 2: bad frame line: the frame number \"0\" is no whole number"},
        {std::string(kHeader) + "f 1\nend 1\n", "line 2: bad frame line: it must be"},
        // A long word is shown by its first 40 characters.
        {std::string(kHeader) + "f 1 " + std::string(100, '9') + "\nend 1\n",
         "line 2: bad frame line: the step \"" + std::string(40, '9') + "...\" is no number"},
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
        {std::string(kHeader) + "option Game_A\nend 0\n", "line 2: bad \"option\" line"},
        {std::string(kHeader) + std::string("f 1 0.1\0\nend 1\n", 15),
         "line 2: the file holds a zero byte"},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, so that a message left by the case before cannot satisfy this
        // one.
        Replay replay;
        std::string error;
        EXPECT_FALSE(replay_Parse(c.text, &replay, &error)) << c.reason;
        // Compares just the first reason.size() characters. An error shorter than the reason
        // counts as different, so an empty message fails too.
        EXPECT_EQ(error.compare(0, c.reason.size(), c.reason), 0)
            << "expected \"" << c.reason << "\", got \"" << error << "\"";
    }
    Replay replay;
    std::string error;
    // The counterpart to the refused option lines: the same shape with a proper name and "=" is
    // accepted, and the space inside the value is kept. It also shows that a recording of no
    // frames is valid with "end 0", so those refusals come from the option line itself.
    EXPECT_TRUE(
        replay_Parse(std::string(kHeader) + "option Game_Key=a b\nend 0\n", &replay, &error))
        << error;
    ASSERT_EQ(replay.gameOptions.size(), 1u);
    EXPECT_EQ(replay.gameOptions[0].second, "a b");
}

// Checks a hand-made level list against the files twice, before and after level1.png changes.
// level7.png stays absent, which agrees with its recorded "missing", so the second refusal can
// come from level1.png alone.
TEST(Replay, LevelChecksumsFollowTheLookupAndNameTheFileThatDiffers)
{
    vktest::TempDir folder;
    vktest::ConfigFolderScope scope(folder.Path());
    folder.Write("level1.png", "first");
    std::string first = replay_FileChecksum("level1.png");
    // Sixteen characters, the same width as the checksum in kHeader.
    EXPECT_EQ(first.size(), 16u);
    Replay replay;
    replay.levels = {{"level1.png", first}, {"level7.png", "missing"}};
    std::string error;
    EXPECT_TRUE(replay_CheckLevels(replay, &error)) << error;

    // Same name, other content: the checksum must be taken from the file again, not remembered
    // from the call above.
    folder.Write("level1.png", "second");
    EXPECT_NE(replay_FileChecksum("level1.png"), first);
    EXPECT_FALSE(replay_CheckLevels(replay, &error));
    EXPECT_NE(error.find("another level1.png"), std::string::npos) << error;
}

TEST(Replay, AMissingFileIsNamed)
{
    Replay replay;
    std::string error;
    // The path has to appear somewhere in the message; the full wording is checked in the test of
    // plain files below.
    EXPECT_FALSE(replay_Load("/no/such/file.rec", &replay, &error));
    EXPECT_NE(error.find("/no/such/file.rec"), std::string::npos) << error;
}

// A file without its complete "end" line is not an error: parsing succeeds, keeps the frames known
// to be whole and tells the rest in cutOff. This is what separates a recording that was
// interrupted from one that is damaged.
TEST(Replay, ACutRecordingPlaysUpToItsLastCompleteFrame)
{
    const std::string head = std::string(kHeader) + "f 1 0.016\nmove 5 6\nf 2 0.02\npress 7 8\n";
    // What the unfinished last line could have become decides how much is kept. A lone "f" may be
    // the start of "focus", input of frame 2, so frame 2 goes; "f 3" can only be a new frame, so
    // frame 2 stays. "f 3 0.01" may lack digits and is not counted. "end 1" after 12 frames may be
    // a cut "end 12" and is a cut, whereas "end 5" after one frame, in the damage test, is
    // refused.
    struct Case
    {
        std::string text;
        size_t frames;      // complete frames kept
        size_t lastEvents;  // input of the last frame kept
        // Compared by its start only, as in the damage test, so most cases stop at the frame
        // number.
        std::string reason; // the start of cutOff
    } cases[] = {
        // Killed between two frames: every frame is whole.
        {head, 2, 1, "the file is cut off after frame 2 (it has no \"end\" line)"},
        {std::string(kHeader) + "option Game_A=1\n", 0, 0, "the file is cut off after frame 0"},
        // Cut inside an input line: that line's frame is unfinished and goes.
        {head + "release 7", 1, 1,
         "the file is cut off after frame 1 (it has no \"end\" line; "
         "line 6 is cut short, and frame 2, which it belongs to, is "
         "left out)"},
        {head + "fo", 1, 1, "the file is cut off after frame 1"},
        {head + "f", 1, 1, "the file is cut off after frame 1"},
        // Cut inside the next frame's line or the "end" line: the frames before are whole.
        {head + "f 3", 2, 1,
         "the file is cut off after frame 2 (it has no \"end\" line; line 6 "
         "is cut short)"},
        {head + "f 3 0.01", 2, 1, "the file is cut off after frame 2"},
        {head + "e", 2, 1, "the file is cut off after frame 2"},
        {head + "end", 2, 1, "the file is cut off after frame 2"},
        {std::string(kHeader) + "f 1 0.1\nf 2 0.1\nf 3 0.1\nf 4 0.1\nf 5 0.1\nf 6 0.1\nf 7 "
                                "0.1\nf 8 0.1\nf 9 0.1\nf 10 0.1\nf 11 0.1\nf 12 0.1\nend 1",
         12, 0, "the file is cut off after frame 12"},
        {std::string(kHeader) + "opt", 0, 0, "the file is cut off after frame 0"},
    };
    for (const Case& c : cases)
    {
        Replay replay;
        std::string error;
        // Must succeed even though the text is cut; the loss is reported in replay.cutOff and not
        // in error.
        ASSERT_TRUE(replay_Parse(c.text, &replay, &error)) << error << " in:\n" << c.text;
        EXPECT_EQ(replay.frames.size(), c.frames) << c.text;
        // back() needs at least one frame, and some cases keep none. With a wrong frame count,
        // already reported above, the last frame would be another one and its event count would
        // say nothing.
        if (c.frames > 0 && replay.frames.size() == c.frames)
        {
            EXPECT_EQ(replay.frames.back().events.size(), c.lastEvents) << c.text;
        }
        EXPECT_EQ(replay.cutOff.compare(0, c.reason.size(), c.reason), 0)
            << "expected \"" << c.reason << "\", got \"" << replay.cutOff << "\"";
    }
    // A whole file is not cut, with or without the line end after "end".
    for (const std::string& whole : {head + "end 2\n", head + "end 2"})
    {
        Replay replay;
        std::string error;
        ASSERT_TRUE(replay_Parse(whole, &replay, &error)) << error;
        EXPECT_EQ(replay.frames.size(), 2u);
        // An empty cutOff is how a caller recognises a complete recording. "end 2" without a line
        // break is complete because its count equals the two frames read.
        EXPECT_EQ(replay.cutOff, "");
    }
}

namespace
{
// Records the frames with these steps and the current options, and reads the file back.
Replay RecordAndLoad(const vktest::TempDir& folder, const std::vector<float>& steps)
{
    ReplayRecorder recorder;
    std::string error;
    std::string path = folder.File("steps.rec");
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning
    // a Replay cannot do. After a failure the work goes on, so callers check the number of frames
    // or options themselves.
    EXPECT_TRUE(recorder.Open(path, {"level1.png"}, &error)) << error;
    for (float step : steps)
        recorder.Frame(step);
    recorder.Close();
    // Asked after Close, so that a write that fails only while closing counts as well.
    EXPECT_FALSE(recorder.Failed());
    Replay replay;
    EXPECT_TRUE(replay_Load(path, &replay, &error)) << error;
    return replay;
}
} // namespace

TEST(Replay, EveryStepTheRecorderWritesReadsBackBitForBit)
{
    vktest::TempDir folder;
    vktest::ConfigFolderScope scope(folder.Path());
    Options.Reset();
    // The edges of the float range: zero, the smallest value above it, another value below the
    // normal range, the smallest normal one, a neighbour of 1/60 that needs all its digits, and
    // the largest finite one.
    const std::vector<float> steps = {0.0f,
                                      std::numeric_limits<float>::denorm_min(), // 1e-45
                                      FLT_MIN / 3,
                                      FLT_MIN,
                                      std::nextafter(1.0f / 60, 1.0f),
                                      FLT_MAX};
    Replay replay = RecordAndLoad(folder, steps);
    ASSERT_EQ(replay.frames.size(), steps.size());
    // The bytes are compared rather than the values, since == would take 0.0 and -0.0 as equal.
    // The size check above keeps the index within both lists.
    for (size_t i = 0; i < steps.size(); i++)
        EXPECT_EQ(memcmp(&replay.frames[i].step, &steps[i], sizeof(float)), 0)
            << "frame " << i + 1 << ": wrote " << steps[i] << ", read " << replay.frames[i].step;
}

TEST(Replay, EveryGameOptionTheOptionsFileCanHoldIsRecordedAndReadBack)
{
    vktest::TempDir folder;
    vktest::ConfigFolderScope scope(folder.Path());
    // Lines of an options file whose Game items must come back as the parser read them: an
    // empty key once gave a line the reader refused ("option Game_=1").
    const char* lines[] = {"Game_=1",       "Game_A=",        "Game_ Spaced Key =  a b ",
                           "Game_Eq=x=y=z", "Game_Tab\t=\t1", "Game__=_",
                           "Game_Sign=+-"};
    std::string file;
    for (const char* line : lines)
        file += std::string(line) + "\n";
    folder.Write("options", file);
    // Emptied first, so that the Game section holds nothing but what Load reads from the file just
    // written.
    Options.Reset();
    Options.Load();
    // The expected items are taken from the options parser, not spelled out here, so the test does
    // not depend on how it treats spaces, tabs or a second "=".
    std::map<std::string, std::string> items = Options.GetSection("Game")->GetItems();
    // Each line must give an item of its own. If two fell together or one were dropped, the
    // comparison below would still pass while covering fewer cases.
    ASSERT_EQ(items.size(), std::size(lines));

    Replay replay = RecordAndLoad(folder, {0.016f});
    std::map<std::string, std::string> read(replay.gameOptions.begin(), replay.gameOptions.end());
    EXPECT_EQ(read, items);
    // The map above would hide an option recorded twice, as equal keys become one entry; the
    // length of the list itself reveals it.
    EXPECT_EQ(replay.gameOptions.size(), items.size());
    Options.Reset();
}

TEST(Replay, OnlyAPlainFileOfAtMost64MegabytesIsRead)
{
    vktest::TempDir folder;
    std::string pipe = folder.File("pipe.rec");
    // Nothing writes to this pipe, so an ordinary open for reading would wait for ever. The loader
    // has to find out what the path is without getting stuck on it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << strerror(errno);
    std::string large = folder.File("large.rec");
    {
        std::string text = std::string(kHeader) + "f 1 0.016\n";
        folder.Write("large.rec", text);
        // Sparse: a valid start, then zeros up to one byte past the cap.
        ASSERT_EQ(truncate(large.c_str(), kReplayMaxBytes + 1), 0) << strerror(errno);
    }
    std::string atCap = folder.File("cap.rec");
    {
        std::string text = std::string(kHeader) + "f 1 0.016\nend 1\n";
        text += std::string(kReplayMaxBytes - static_cast<long>(text.size()), ' ');
        // Spaces after "end" are text after it: read whole, refused by the parser, not the cap.
        folder.Write("cap.rec", text);
    }
    // Two wordings are told apart: "cannot read replay file" when the content is never judged, and
    // "is broken" when the file was read and the parser refused it. The large file would also fail
    // in the parser for its zeros, so its message shows that the size is checked first.
    struct Case
    {
        std::string path;
        std::string message;
    } cases[] = {
        {folder.Path(), "cannot read replay file " + folder.Path() +
                            ": it is a folder, not a "
                            "plain file"},
        {pipe, "cannot read replay file " + pipe + ": it is a named pipe, not a plain file"},
        {"/dev/zero", "cannot read replay file /dev/zero: it is a device, not a plain file"},
        {large, "cannot read replay file " + large + ": it is larger than 64 MB"},
        {atCap, "replay file " + atCap + " is broken: line 4: text after the \"end\" line"},
        {folder.File("none.rec"),
         "cannot read replay file " + folder.File("none.rec") + ": No such file or directory"},
    };
    for (const Case& c : cases)
    {
        Replay replay;
        std::string error;
        EXPECT_FALSE(replay_Load(c.path, &replay, &error)) << c.path;
        EXPECT_EQ(error.compare(0, c.message.size(), c.message), 0)
            << "expected \"" << c.message << "\", got \"" << error << "\"";
    }
}

TEST(Replay, ARecordingThatCannotBeWrittenSaysSoOnceAndStops)
{
    vktest::TempDir folder;
    vktest::ConfigFolderScope scope(folder.Path());
    Options.Reset();
    ReplayRecorder recorder;
    std::string error;
    testing::internal::CaptureStderr();
    // /dev/full opens like any file and fails on writing with "No space left on device". Open must
    // therefore succeed here, and the failure comes out later through stderr and Failed().
    ASSERT_TRUE(recorder.Open("/dev/full", {"level1.png"}, &error)) << error;
    // Far more calls than needed to meet the failure: those after it must do nothing and, above
    // all, not print the message again.
    for (int i = 0; i < 50; i++)
    {
        recorder.Key(1, 2);
        recorder.Frame(0.016f);
    }
    recorder.Close();
    // Fetched after Close, so the message is caught whether a Frame call or the closing meets the
    // failure.
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(recorder.Failed());
    const std::string message = "Recording stopped: cannot write replay file /dev/full: "
                                "No space left on device";
    EXPECT_EQ(said.find(message), 0u) << said;
    // The search starts at character 1, which passes over the message found at 0, so a hit here is
    // a second copy.
    EXPECT_EQ(said.find(message, 1), std::string::npos) << "said more than once: " << said;

    // A folder that does not exist: no file at all, and Open says why.
    ReplayRecorder none;
    EXPECT_FALSE(none.Open(folder.File("no/such.rec"), {}, &error));
    EXPECT_EQ(error, "cannot write replay file " + folder.File("no/such.rec") +
                         ": No such file or directory");
}

TEST(Replay, ADiskThatFillsLeavesTheRecordingAtItsLastWholeFrame)
{
    vktest::TempDir folder;
    vktest::ConfigFolderScope scope(folder.Path());
    Options.Reset();
    std::string path = folder.File("full.rec");
    // The file-size limit stands in for a full disk: a write past it fails (EFBIG) after
    // writing what fits, exactly as on a disk with that much room left.
    struct sigaction ignore = {}, before = {};
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns
    // an error that the recorder can handle.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (rlim_t room : {rlim_t(60), rlim_t(1000), rlim_t(4099)})
    {
        ReplayRecorder recorder;
        std::string error;
        testing::internal::CaptureStderr();
        struct rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, which is what allows the
        // process to raise the soft one again below.
        small.rlim_cur = room;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ASSERT_TRUE(recorder.Open(path, {"level1.png", "level2.png"}, &error)) << error;
        // 400 frames with 0 to 4 inputs each, 800 in all, make at least 1200 lines, so even the
        // largest room runs out before the end.
        for (int frame = 1; frame <= 400; frame++)
        {
            // The number of inputs follows from the frame number: frame 7 gets two, frame 10 none.
            // The check at the end can thus tell for any kept frame whether some of its input was
            // lost.
            for (int i = 0; i < frame % 5; i++)
                recorder.Touch(i % 3, 10 * frame, i);
            recorder.Frame(0.016f);
        }
        recorder.Close();
        // Lifted only after Close, which may still write, and before the checks, because the limit
        // holds for every file the process writes.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(recorder.Failed()) << room;
        // The captured standard error is a file under the same limit: it holds at most room
        // bytes of the message.
        std::string message = "Recording stopped: cannot write replay file " + path +
                              ": File too large; the game goes on without recording";
        // Compares with at most the first room characters of the message: 60 of them in the
        // smallest case, the whole message in the others.
        EXPECT_EQ(said.compare(0, message.size(), message, 0, room), 0) << said;

        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_LE(info.st_size, static_cast<off_t>(room));
        Replay replay;
        // Kept and not asserted yet, since the smallest room leaves an empty file, which the
        // loader refuses.
        bool read = replay_Load(path, &replay, &error);
        if (room < 100)
        {
            // Not even the header fitted: the file is cut back to nothing.
            EXPECT_EQ(info.st_size, 0);
            // The checks below need text and frames; taking the last character of an empty string
            // is undefined.
            continue;
        }
        ASSERT_TRUE(read) << error;
        EXPECT_GT(replay.frames.size(), 0u);
        std::string text = ReadAll(path);
        EXPECT_EQ(text.back(), '\n') << "the file ends inside a line";
        // The recorder's own count of kept frames must agree with what the reader finds in the
        // file.
        EXPECT_NE(said.find("keeps its first " + std::to_string(replay.frames.size()) + " frames"),
                  std::string::npos)
            << said;
        // There was no room for the "end" line, so the file reads as a cut recording and not as a
        // damaged one.
        EXPECT_NE(replay.cutOff.find("(it has no \"end\" line)"), std::string::npos)
            << replay.cutOff;
        // Each kept frame holds all of its input.
        for (size_t i = 0; i < replay.frames.size(); i++)
            EXPECT_EQ(replay.frames[i].events.size(), (i + 1) % 5) << "frame " << i + 1;
    }
    // The signal's handling belongs to the whole process, so the earlier setting is put back for
    // the tests that follow.
    sigaction(SIGXFSZ, &before, nullptr);
}
