// The driver of recorded and replayed games. After the last frame it prints, on lines that
// begin with "replay: ", the number of frames, the outcome (won, lost or playing, the level and
// the time left) and the digest of the level's state. VAULTKEEP_REPLAY_TRACE=FILE writes the
// digest of every frame whose digest differs from the frame before, as "frame digest" lines;
// VAULTKEEP_REPLAY_DUMP=N prints the state after frame N ("end" or 0: after the last frame) as
// key=value lines, the facts of the digest's text by name. A trace that cannot be written, or a
// recording that cannot, ends the run with status 1 after a message.
#include "game/tools/replayrun.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/commandline.h"
#include "app/entry.h"
#include "app/replay.h"
#include "app/system.h"
#include "core/platform.h"
#include "game/screens/gamestate.h"
#include "game/screens/levelfiles.h"
#include "game/screens/replaystate.h"

namespace
{
std::vector<std::string> LevelNames()
{
    std::vector<std::string> names;
    for (int level = 1; level <= kLastLevel; level++)
        names.push_back("level" + std::to_string(level) + ".png");
    return names;
}

class ReplayHooks : public RunHooks
{
public:
    ReplayHooks(const CommandLine& line, Replay* replay, ReplayRecorder* recorder)
        : mLine(line), mReplay(replay), mRecorder(recorder), mTrace(nullptr), mDumpFrame(-1)
    {
    }
    ~ReplayHooks() override
    {
        if (mTrace != nullptr)
            fclose(mTrace);
    }

    // True once the trace could not be written (the message has been printed then).
    bool Failed() const { return mFailed; }

    bool Started(System*) override
    {
        std::string error;
        if (!ReadDumpFrame())
            return false;
        if (mRecorder != nullptr &&
            !mRecorder->Open(mLine.record, LevelNames(), &error, mLine.level))
        {
            Platform::LogError("%s", error.c_str());
            return false;
        }
        if (mReplay != nullptr)
        {
            // Checked here, after "-c" took effect, so that the lookup is the game's own.
            if (!replay_CheckLevels(*mReplay, &error))
            {
                Platform::LogError("Cannot replay %s: %s", mLine.replay.c_str(), error.c_str());
                return false;
            }
            if (!mReplay->playFile.empty() && !FindPlayFile(&error))
            {
                Platform::LogError("Cannot replay %s: %s", mLine.replay.c_str(), error.c_str());
                return false;
            }
            replay_ApplyOptions(*mReplay);
        }
        const char* trace = getenv("VAULTKEEP_REPLAY_TRACE");
        if (trace != nullptr && *trace != '\0')
        {
            mTracePath = trace;
            mTrace = fopen(trace, "w");
            if (mTrace == nullptr)
            {
                Platform::LogError("Cannot write the trace file %s: %s", trace, strerror(errno));
                return false;
            }
        }
        return true;
    }

    void FrameDone(System* system, int frame) override
    {
        if (mTrace == nullptr && mDumpFrame != frame)
            return;
        std::vector<StateLine> lines = replaystate_Lines(*LevelScreen(system));
        uint64_t digest = replaystate_Hash(replaystate_Text(lines));
        // Only changes: the title screen and an ended level leave the state as it is.
        if (mTrace != nullptr && (frame == 1 || digest != mLastDigest) &&
            fprintf(mTrace, "%d %016" PRIx64 "\n", frame, digest) < 0)
        {
            int reason = errno;
            fclose(mTrace);
            TraceFailed(reason);
        }
        mLastDigest = digest;
        if (mDumpFrame == frame)
            PrintDump(frame, lines);
    }

    void Finished(System* system, int frames) override
    {
        const GameState* game = LevelScreen(system);
        std::vector<StateLine> lines = replaystate_Lines(*game);
        const char* outcome = game->mLevel == 0 && !game->PlaysPicture() ? "none"
                              : game->mStatus == StatusWon               ? "won"
                              : game->mStatus == StatusFailed            ? "lost"
                                                                         : "playing";
        printf("replay: frames %d\n", frames);
        printf("replay: ticks %ld of the last level\n", game->mTicks);
        // As the HUD shows it: the last step of a won level may take the clock a little below 0.
        printf("replay: outcome %s, level %d, time left %.2f s\n", outcome, game->mLevel,
               std::max(0.0, static_cast<double>(game->mTimeLeft)));
        printf("replay: digest %016" PRIx64 "\n", replaystate_Hash(replaystate_Text(lines)));
        if (mDumpFrame == 0)
            PrintDump(frames, lines);
        fflush(stdout);
        // A full disk may show only when the last buffered lines go out.
        if (mTrace != nullptr && fclose(mTrace) != 0)
            TraceFailed(errno);
        mTrace = nullptr;
    }

private:
    // Reads VAULTKEEP_REPLAY_DUMP: a frame number from 1, or "end" or 0 for the last frame.
    // Anything else, or a frame the recording does not reach, is refused with a message.
    bool ReadDumpFrame()
    {
        const char* dump = getenv("VAULTKEEP_REPLAY_DUMP");
        if (dump == nullptr || *dump == '\0')
            return true;
        if (strcmp(dump, "end") == 0)
        {
            mDumpFrame = 0;
            return true;
        }
        errno = 0;
        char* end = nullptr;
        long frame = strtol(dump, &end, 10);
        if (errno != 0 || *end != '\0' || *dump < '0' || *dump > '9' || frame > 2000000000)
        {
            Platform::LogError("VAULTKEEP_REPLAY_DUMP=%s is no frame number: give a frame "
                               "from 1, or \"end\" (or 0) for the last one",
                               dump);
            return false;
        }
        if (mReplay != nullptr && frame > static_cast<long>(mReplay->frames.size()))
        {
            Platform::LogError("VAULTKEEP_REPLAY_DUMP=%s asks for frame %ld, but %s has %zu "
                               "frames",
                               dump, frame, mLine.replay.c_str(), mReplay->frames.size());
            return false;
        }
        mDumpFrame = static_cast<int>(frame);
        return true;
    }
    // Says once that the trace cannot be written, and stops tracing (the replay goes on); the
    // caller has closed the file.
    void TraceFailed(int reason)
    {
        mTrace = nullptr;
        mFailed = true;
        Platform::LogError("Cannot write the trace file %s: %s; the trace stops there",
                           mTracePath.c_str(), strerror(reason));
    }
    // The level file a "--level" recording played: where it was then, else a file of the same
    // name beside the recording or in the custom levels' folder, whichever has the recorded
    // checksum. Hands it to the screens to play first.
    bool FindPlayFile(std::string* error)
    {
        const std::string& recorded = mReplay->playFile;
        std::string name = levelfiles_BaseName(recorded);
        std::string beside =
            mLine.replay.find('/') == std::string::npos
                ? name
                : mLine.replay.substr(0, mLine.replay.find_last_of('/') + 1) + name;
        for (const std::string& candidate : {recorded, beside, levelfiles_Folder() + "/" + name})
            if (replay_PathChecksum(candidate) == mReplay->playChecksum)
            {
                ScreenStart start;
                start.playFile = candidate;
                levelfiles_SetStart(start);
                return true;
            }
        *error = "the recording played the level file " + recorded + " (checksum " +
                 mReplay->playChecksum + "), and no file with that checksum is there, beside " +
                 "the recording or in " + levelfiles_Folder();
        return false;
    }
    static const GameState* LevelScreen(System* system)
    {
        return static_cast<const GameState*>(system->mGameState);
    }
    static void PrintDump(int frame, const std::vector<StateLine>& lines)
    {
        printf("replay: state after frame %d follows\n%sreplay: end of state\n", frame,
               replaystate_KeyValueText(lines).c_str());
    }

    const CommandLine& mLine;
    Replay* mReplay;           // not owned; null when recording
    ReplayRecorder* mRecorder; // not owned; null when replaying
    FILE* mTrace;              // owned
    std::string mTracePath;
    bool mFailed = false;
    int mDumpFrame;           // -1 none, 0 after the last frame
    uint64_t mLastDigest = 0; // of the frame before, for the trace
};
} // namespace

int replayrun_Main(const CommandLine& line, const ScreenMakers& screens)
{
    Replay replay;
    ReplayRecorder recorder;
    RunSetup setup;
    setup.screens = screens;
    if (!line.replay.empty())
    {
        std::string error;
        if (!replay_Load(line.replay, &replay, &error))
        {
            Platform::LogError("Cannot replay: %s", error.c_str());
            return 1;
        }
        // A recording that stopped early (the game was killed) is played as far as it goes:
        // the crash is what a bug report wants to show.
        if (!replay.cutOff.empty())
            Platform::LogError("Replaying %s up to its last complete frame, %zu: %s",
                               line.replay.c_str(), replay.frames.size(), replay.cutOff.c_str());
        setup.replay = &replay;
        setup.headless = line.headless;
    }
    else
    {
        setup.recorder = &recorder;
    }
    ReplayHooks hooks(line, setup.replay != nullptr ? &replay : nullptr,
                      setup.recorder != nullptr ? &recorder : nullptr);
    setup.hooks = &hooks;
    int status = entry_Main(line, setup);
    // The game was played to its end; a recording or a trace that could not be written makes
    // the run a failure all the same (each has said why).
    if (status == 0 && (recorder.Failed() || hooks.Failed()))
        status = 1;
    return status;
}
