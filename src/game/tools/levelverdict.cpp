// The adapter between the checker's problems and the screens' verdict lines; the level is
// loaded into a world of its own with the program's output held back meanwhile.
#include "game/tools/levelverdict.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/tools/levelcheck.h"
#include "game/tools/outputhold.h"
#include "game/world/level.h"
#include "game/world/objects.h"
#include "render/imageloader.h"

namespace
{
const int kUpdatesPerRun = 10800; // 180 s of fixed steps
const int kUpdatesBetweenClockReads = 20;

// The checker's idle-squad runs, one after the other, a slice of updates at a time; every run
// is the checker's own (LevelCheckRun), so the line at the end is the one --check-level prints.
class IdleSquad final : public IdleSquadJob
{
public:
    explicit IdleSquad(const ImageData* picture) : mPicture(imageloader_Copy(picture))
    {
        memset(mState, 0, sizeof mState);
        // The runs draw from a sequence of their own, kept between slices, so that the game's
        // own sequence is where it was.
        char* saved = initstate(1, mState, sizeof mState);
        {
            OutputHold hold(stdout);
            mLevel.LoadLevelImage(1, imageloader_Copy(mPicture));
            mLine = levelcheck_IdleSkip(&mLevel, levelcheck_Check(&mLevel));
        }
        setstate(saved);
        mIdle = levelcheck_IdleStart(kLevelCheckRuns);
    }
    ~IdleSquad() override { imageloader_destroy(mPicture); }

    bool Step(double seconds) override
    {
        if (!mLine.empty())
            return true;
        char* saved = setstate(mState);
        OutputHold hold(stdout);
        // The process's own clock: the runs need no SDL.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (mLine.empty() && std::chrono::steady_clock::now() < end)
        {
            if (mRunning == nullptr)
            {
                if (mRun >= kLevelCheckRuns)
                {
                    mLine = levelcheck_IdleLine(mIdle);
                    break;
                }
                mRunning.reset(
                    new LevelCheckRun(&mLevel, mPicture, mRun, kLevelCheckRuns, kUpdatesPerRun));
                continue;
            }
            if (mRunning->Play(kUpdatesBetweenClockReads))
            {
                levelcheck_AddRun(&mIdle, mRunning->Result());
                mRunning.reset();
                mRun++;
            }
        }
        setstate(saved);
        return !mLine.empty();
    }

    std::string Line() const override
    {
        if (!mLine.empty())
            return mLine;
        return "idle squad: playing run " +
               std::to_string(std::min(mRun, kLevelCheckRuns - 1) + 1) + " of " +
               std::to_string(kLevelCheckRuns) + "...";
    }

private:
    char mState[128];    // the runs' rand() sequence
    ImageData* mPicture; // owned
    Level mLevel;
    LevelCheckIdle mIdle;
    int mRun = 0;
    std::unique_ptr<LevelCheckRun> mRunning; // the run being played, or null between runs
    std::string mLine;                       // the result, once known
};

LevelLine LineOf(const LevelCheckProblem& problem)
{
    LevelLine line;
    line.error = problem.error;
    line.x = problem.x;
    line.y = problem.y;
    line.text = levelcheck_Format(problem);
    return line;
}
} // namespace

std::vector<LevelLine> levelverdict_Judge(const ImageData* picture, const std::string& path)
{
    std::vector<LevelCheckProblem> problems;
    ImageData* owned = nullptr;
    if (picture == nullptr)
    {
        owned = levelcheck_ReadPicture(path.c_str(), &problems);
        picture = owned;
    }
    std::vector<LevelLine> lines;
    if (picture == nullptr)
    {
        for (const LevelCheckProblem& problem : problems)
            lines.push_back(LineOf(problem));
        return lines;
    }
    {
        OutputHold hold(stdout);
        Level level;
        level.LoadLevelImage(1, imageloader_Copy(picture));
        problems = levelcheck_Check(&level);
    }
    for (const LevelCheckProblem& problem : problems)
        lines.push_back(LineOf(problem));
    imageloader_destroy(owned);
    return lines;
}

IdleSquadJob* levelverdict_StartIdleSquad(const ImageData* picture)
{
    return new IdleSquad(picture);
}
