// The level checker as a program: the level world built on its own (no window, no sound), the
// picture loaded and checked, and the level played with an idle squad.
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
const float kStep = 1.0f / 60.0f;
const int kUpdatesPerLevel = 10800; // 180 s of fixed steps

// Holds one output stream back for its lifetime: what the level prints while it is built and
// played (the picture of every load, the units' decisions) is not the checker's output.
class OutputHold
{
public:
    explicit OutputHold(FILE* stream) : mStream(stream), mFd(fileno(stream))
    {
        fflush(mStream);
        mSaved = dup(mFd);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, mFd);
            close(null);
        }
    }
    ~OutputHold()
    {
        fflush(mStream);
        if (mSaved >= 0)
        {
            dup2(mSaved, mFd);
            close(mSaved);
        }
    }
    OutputHold(const OutputHold&) = delete;
    OutputHold& operator=(const OutputHold&) = delete;

private:
    FILE* mStream; // not owned
    int mFd;
    int mSaved;
};

// A copy the loader may own.
ImageData* CopyPicture(const ImageData* picture)
{
    ImageData* copy = static_cast<ImageData*>(malloc(sizeof(ImageData)));
    *copy = *picture;
    size_t bytes = static_cast<size_t>(picture->width) * picture->height * 4;
    copy->pixels = static_cast<unsigned char*>(malloc(bytes > 0 ? bytes : 1));
    memcpy(copy->pixels, picture->pixels, bytes);
    return copy;
}

std::string Seconds(float seconds)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}
} // namespace

LevelCheckIdle levelcheck_IdleSquad(Level* game, const ImageData* picture, int runs, int maxUpdates)
{
    OutputHold holdOut(stdout), holdErr(stderr);
    LevelCheckIdle idle;
    idle.runs = runs;
    for (int run = 0; run < runs; run++)
    {
        // The program never seeds rand(); its sequence starts as after srand(1). Each run
        // starts a few draws further along, as a game started after other draws would.
        srand(1);
        for (int i = 0; i < run; i++)
            rand();
        game->LoadLevelImage(1, CopyPicture(picture));
        int updates = 0;
        while (game->mStatus == StatusPlaying && updates < maxUpdates)
        {
            game->Update(kStep);
            updates++;
        }
        if (game->mStatus != StatusFailed)
            continue;
        float seconds = updates * kStep;
        if (idle.lost == 0 || seconds < idle.shortest)
            idle.shortest = seconds;
        if (idle.lost == 0 || seconds > idle.longest)
            idle.longest = seconds;
        idle.lost++;
    }
    return idle;
}

std::string levelcheck_IdleLine(const LevelCheckIdle& idle)
{
    std::string runs = std::to_string(idle.runs) + " run" + (idle.runs == 1 ? "" : "s");
    if (idle.lost == 0)
        return "idle squad: held for 180 s (" + runs + ", none lost)";
    std::string line = "idle squad: lost after " + Seconds(idle.shortest) + " s (" + runs + ": " +
                       std::to_string(idle.lost) + " lost, from " + Seconds(idle.shortest) +
                       " to " + Seconds(idle.longest) + " s";
    if (idle.lost < idle.runs)
        line += ", " + std::to_string(idle.runs - idle.lost) + " held for 180 s";
    return line + ")";
}

int levelcheck_Main(const char* file)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<LevelCheckProblem> problems;
    ImageData* picture = levelcheck_ReadPicture(file, &problems);
    if (picture == nullptr)
    {
        for (const LevelCheckProblem& problem : problems)
            printf("%s\n", levelcheck_Format(problem).c_str());
        return 1;
    }

    // The level world alone: no window, no sound, no data files beyond the picture.
    Level level;
    Level* game = &level;
    game->LoadLevelImage(1, CopyPicture(picture));
    problems = levelcheck_Check(game);
    bool errors = false;
    for (const LevelCheckProblem& problem : problems)
    {
        printf("%s\n", levelcheck_Format(problem).c_str());
        errors = errors || problem.error;
    }
    size_t unreachable = 0;
    for (const LevelCheckProblem& problem : problems)
        unreachable += problem.rule == LevelCheckRule::SecretReach ? 1 : 0;
    size_t secrets = 0;
    for (GameObject* object : game->mObjects)
        secrets += dynamic_cast<Secret*>(object) != nullptr ? 1 : 0;
    if (errors)
        printf("idle squad: not played, because the level has errors\n");
    else if (unreachable == secrets)
        // Intruders walk only where the path search leads them, so the outcome is sure; and
        // the crowd that gathers where they stand, searching again at every tick, would take
        // the runs many times longer than any level that can be lost.
        printf("idle squad: held for 180 s (0 runs: no intruder can reach a secret, so no run "
               "can be lost)\n");
    else
        printf("%s\n", levelcheck_IdleLine(
                           levelcheck_IdleSquad(game, picture, kLevelCheckRuns, kUpdatesPerLevel))
                           .c_str());

    imageloader_destroy(picture);
    return errors ? 1 : 0;
}
