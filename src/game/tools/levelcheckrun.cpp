// The level checker as a program: the level state built with no window and no sound, the
// picture loaded and checked, and the level played with an idle squad.
#include <GL/gl.h>
#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "app/system.h"
#include "game/screens/gamestate.h"
#include "game/tools/levelcheck.h"
#include "game/world/objects.h"

namespace
{
const float kStep = 1.0f / 60.0f;
const int kUpdatesPerLevel = 10800; // 180 s of fixed steps

// Holds one output stream back for its lifetime: what the level prints while it is built and
// played (the picture of every load, the units' decisions, the effects' shaders that cannot be
// built without GL) is not the checker's output.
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

// While it lives, standard error goes to a file; at the end its lines go on to standard error,
// except the one about shaders that cannot be built without GL. An abort in between (a start-up
// failure of the level state, such as its font missing) passes every line on first.
class StartupMessages
{
public:
    StartupMessages()
    {
        fflush(stderr);
        mFile = tmpfile();
        sRealFd = dup(STDERR_FILENO);
        if (mFile == nullptr || sRealFd < 0)
            return;
        sFileFd = fileno(mFile);
        dup2(sFileFd, STDERR_FILENO);
        mPreviousAbort = signal(SIGABRT, PassOnAndAbort);
    }
    ~StartupMessages()
    {
        if (mFile == nullptr || sRealFd < 0)
            return;
        fflush(stderr);
        signal(SIGABRT, mPreviousAbort);
        dup2(sRealFd, STDERR_FILENO);
        close(sRealFd);
        sRealFd = -1;
        sFileFd = -1;
        rewind(mFile);
        char line[1024];
        while (fgets(line, sizeof line, mFile) != nullptr)
            if (strcmp(line, "Could not create shader\n") != 0)
                fputs(line, stderr);
        fclose(mFile);
    }
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

private:
    // Async-signal-safe calls only: lseek, read, write, signal, raise.
    static void PassOnAndAbort(int number)
    {
        char buffer[512];
        ssize_t got;
        lseek(sFileFd, 0, SEEK_SET);
        while ((got = read(sFileFd, buffer, sizeof buffer)) > 0)
            if (write(sRealFd, buffer, static_cast<size_t>(got)) != got)
                break;
        signal(number, SIG_DFL);
        raise(number);
    }

    FILE* mFile; // owned
    void (*mPreviousAbort)(int) = SIG_DFL;
    static int sFileFd; // the file's descriptor and the real standard error, for the handler
    static int sRealFd;
};
int StartupMessages::sFileFd = -1;
int StartupMessages::sRealFd = -1;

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

LevelCheckIdle levelcheck_IdleSquad(GameState* game, const ImageData* picture, int runs,
                                    int maxUpdates)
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

    // No window: with no GL context the GL library ignores every call, and the level logic
    // needs none. No sound either: the checker plays nothing, whatever device there is.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    System* system = nullptr;
    GameState* game = nullptr;
    {
        // Without GL the effects' shaders cannot be built, which is expected here; every other
        // message of the start-up (a data file missing, say) is passed on.
        OutputHold hold(stdout);
        StartupMessages messages;
        system = new System();
        game = new GameState(system);
    }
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
        unreachable += problem.rule == CheckSecretReach ? 1 : 0;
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

    {
        OutputHold hold(stdout);
        delete game;
        delete system;
    }
    SDL_Quit();
    imageloader_destroy(picture);
    return errors ? 1 : 0;
}
