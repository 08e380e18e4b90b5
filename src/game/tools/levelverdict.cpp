// The adapter between the checker's problems and the screens' verdict lines; the level is
// loaded into a world of its own with the program's output held back meanwhile.
#include "game/tools/levelverdict.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "game/tools/levelcheck.h"
#include "game/world/level.h"
#include "game/world/objects.h"

namespace
{
// Sends standard output to nowhere for its lifetime: loading a level prints its picture.
class QuietOutput
{
public:
    QuietOutput() : mSaved(-1)
    {
        fflush(stdout);
        int null = open("/dev/null", O_WRONLY);
        if (null < 0)
            return;
        mSaved = dup(STDOUT_FILENO);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietOutput()
    {
        fflush(stdout);
        if (mSaved < 0)
            return;
        dup2(mSaved, STDOUT_FILENO);
        close(mSaved);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int mSaved;
};

const float kStep = 1.0f / 60.0f;
const int kUpdatesPerRun = 10800; // 180 s of fixed steps
const int kUpdatesBetweenClockReads = 20;

class IdleSquad final : public IdleSquadJob
{
public:
    explicit IdleSquad(const ImageData* picture) : mPicture(levelfiles_CopyPicture(picture))
    {
        memset(mState, 0, sizeof mState);
        // The runs draw from a sequence of their own, kept between slices.
        char* saved = initstate(1, mState, sizeof mState);
        {
            QuietOutput quiet;
            mLevel.LoadLevelImage(1, levelfiles_CopyPicture(mPicture));
            std::vector<LevelCheckProblem> problems = levelcheck_Check(&mLevel);
            size_t unreachable = 0, secrets = mLevel.Secrets().size();
            for (const LevelCheckProblem& problem : problems)
            {
                mErrors = mErrors || problem.error;
                unreachable += problem.rule == LevelCheckRule::SecretReach ? 1 : 0;
            }
            mNoneCanLose = unreachable == secrets;
        }
        setstate(saved);
        if (mErrors)
            mLine = "idle squad: not played, because the level has errors";
        else if (mNoneCanLose)
            mLine = "idle squad: held for 180 s (0 runs: no intruder can reach a secret, so no "
                    "run can be lost)";
        mIdle.runs = kLevelCheckRuns;
        mRun = -1;
    }
    ~IdleSquad() override { imageloader_destroy(mPicture); }

    bool Step(double seconds) override
    {
        if (!mLine.empty())
            return true;
        char* saved = setstate(mState);
        QuietOutput quiet;
        // The process's own clock: the runs need no SDL.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int count = 0;
        while (mLine.empty())
        {
            if (++count % kUpdatesBetweenClockReads == 0 && std::chrono::steady_clock::now() >= end)
                break;
            if (mRun < 0 || mLevel.mStatus != StatusPlaying || mUpdates >= kUpdatesPerRun)
            {
                if (mRun >= 0)
                    EndRun();
                if (++mRun >= kLevelCheckRuns)
                {
                    mLine = levelcheck_IdleLine(mIdle);
                    break;
                }
                // Run r starts r draws after srand(1), as the checker's runs do.
                srand(1);
                for (int i = 0; i < mRun; i++)
                    rand();
                mLevel.LoadLevelImage(1, levelfiles_CopyPicture(mPicture));
                mUpdates = 0;
                continue;
            }
            mLevel.Update(kStep);
            mUpdates++;
        }
        setstate(saved);
        return !mLine.empty();
    }

    std::string Line() const override
    {
        if (!mLine.empty())
            return mLine;
        return "idle squad: playing run " + std::to_string(std::max(mRun, 0) + 1) + " of " +
               std::to_string(kLevelCheckRuns) + "...";
    }

private:
    void EndRun()
    {
        if (mLevel.mStatus != StatusFailed)
            return;
        float seconds = mUpdates * kStep;
        if (mIdle.lost == 0 || seconds < mIdle.shortest)
            mIdle.shortest = seconds;
        if (mIdle.lost == 0 || seconds > mIdle.longest)
            mIdle.longest = seconds;
        mIdle.lost++;
    }

    char mState[128];     // the runs' rand() sequence
    ImageData* mPicture;  // owned
    Level mLevel;
    bool mErrors = false;
    bool mNoneCanLose = false;
    LevelCheckIdle mIdle;
    int mRun;
    int mUpdates = 0;
    std::string mLine; // the result, once known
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
        QuietOutput quiet;
        Level level;
        level.LoadLevelImage(1, levelfiles_CopyPicture(picture));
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
