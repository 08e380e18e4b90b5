// The level checker's report: the level world built on its own (no window, no sound), the
// picture loaded and checked, the level played with an idle squad, and the report's lines as
// the command line prints them and the level editor shows them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/tools/levelcheck.h"
#include "game/tools/outputhold.h"
#include "game/world/doors.h"
#include "game/world/level.h"
#include "game/world/objects.h"
#include "game/world/playable.h"

namespace
{
const float kStep = 1.0f / 60.0f;
const int kUpdatesPerLevel = 10800; // 180 s of fixed steps

std::string Seconds(float seconds, const char* format = "%.1f")
{
    char text[32];
    snprintf(text, sizeof text, format, seconds);
    return text;
}

// The pixel value of tile (x, y) as the loader reads it, 0 outside the picture.
unsigned int PixelAt(const ImageData* picture, int x, int y)
{
    if (x < 0 || y < 0 || x >= picture->width || y >= picture->height)
        return 0;
    const unsigned char* p = picture->pixels + (static_cast<size_t>(y) * picture->width + x) * 4;
    return static_cast<unsigned int>(p[0]) | static_cast<unsigned int>(p[1]) << 8 |
           static_cast<unsigned int>(p[2]) << 16 | static_cast<unsigned int>(p[3]) << 24;
}

// The character the loader prints for a tile it places, or '?' where it places nothing.
char TileCharacter(const ImageData* picture, int x, int y)
{
    unsigned int c = PixelAt(picture, x, y);
    if ((c & PixelUnitMask) == PixelUnit)
        return 'o';
    unsigned int left = PixelAt(picture, x - 1, y), right = PixelAt(picture, x + 1, y),
                 up = PixelAt(picture, x, y - 1), down = PixelAt(picture, x, y + 1);
    switch (c)
    {
    case PixelBlack:
        return '#';
    case PixelRed:
        return 'X';
    case PixelBrown:
    case PixelBlue:
        return AttachWall(left) || AttachWall(right) || AttachWall(up) || AttachWall(down) ? 'L'
                                                                                           : '?';
    case PixelOrange:
        return '%';
    case PixelGreen:
    case PixelWhite:
        return ' ';
    case PixelMagenta:
        return '+';
    case PixelCyan:
        return Solid(left) || Solid(right) || Solid(up) || Solid(down) ? '^' : '?';
    default:
        return '?';
    }
}
} // namespace

namespace
{
// One run's outcome as one int (what a child process writes): the updates until the level was
// lost (0 or more), kHeld when it held for maxUpdates, or kStoppedAt - n when it was stopped
// after n updates because of the crowd.
const int kHeld = -1;
const int kStoppedAt = -2;

// One run of the idle squad on game, played through.
int PlayRun(Level* game, const ImageData* picture, int run, int runs, int maxUpdates)
{
    LevelCheckRun play(game, picture, run, runs, maxUpdates);
    while (!play.Play(kUpdatesPerLevel))
    {
    }
    return play.Result();
}

// A run played in a child process of its own, so that the runs share the processor's cores:
// each starts from the same state of the world and of rand() as it would in this process.
struct ChildRun
{
    pid_t pid = -1;
    int fd = -1; // the read end of the pipe the child writes its result to
};

ChildRun StartRun(Level* game, const ImageData* picture, int run, int runs, int maxUpdates)
{
    ChildRun child;
    int ends[2];
    if (pipe(ends) != 0)
        return child;
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
    {
        close(ends[0]);
        close(ends[1]);
        return child;
    }
    if (pid == 0)
    {
        close(ends[0]);
        int result = PlayRun(game, picture, run, runs, maxUpdates);
        ssize_t written = write(ends[1], &result, sizeof result);
        _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
    }
    close(ends[1]);
    child.pid = pid;
    child.fd = ends[0];
    return child;
}

// The child's result, or false when it gave none (it died, or wrote nothing).
bool FinishRun(const ChildRun& child, int* result)
{
    ssize_t got;
    do
        got = read(child.fd, result, sizeof *result);
    while (got < 0 && errno == EINTR);
    close(child.fd);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return got == static_cast<ssize_t>(sizeof *result) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}
} // namespace

LevelCheckRun::LevelCheckRun(Level* game, const ImageData* picture, int run, int runs,
                             int maxUpdates)
    : mGame(game), mMaxUpdates(maxUpdates)
{
    // The program never seeds rand(); its sequence starts as after srand(1), as every fresh
    // game's does.
    srand(1);
    game->LoadLevelImage(1, imageloader_Copy(picture));
    float phase = levelcheck_IdleStart(runs).phaseStep * static_cast<float>(run);
    for (GameObject* object : game->mObjects)
        if (EntryDoor* door = dynamic_cast<EntryDoor*>(object))
            door->mSpawnTimer = phase;
    mCounted = game->mObjects.size();
}

bool LevelCheckRun::Play(int count)
{
    // Stopped once more than kLevelCheckMaxIntruders intruders are in play: each of them
    // searches its way again and again, and a crowd of hundreds (many entry doors and no way
    // in) would take the runs minutes.
    for (int i = 0; i < count && !mOver; i++)
    {
        if (mGame->mStatus != StatusPlaying || mUpdates >= mMaxUpdates)
        {
            mResult = mGame->mStatus == StatusFailed ? mUpdates : kHeld;
            mOver = true;
            break;
        }
        mGame->Update(kStep);
        mUpdates++;
        // Counting costs a scan of the live list, so it is done when the list's size changes,
        // as it does when an intruder comes in (unless something leaves in the same update,
        // which only puts the count off to the next change).
        if (mGame->mStatus == StatusPlaying && mGame->mObjects.size() != mCounted)
        {
            mCounted = mGame->mObjects.size();
            if (mGame->Intruders().size() > static_cast<size_t>(kLevelCheckMaxIntruders))
            {
                mResult = kStoppedAt - mUpdates;
                mOver = true;
            }
        }
    }
    if (!mOver && (mGame->mStatus != StatusPlaying || mUpdates >= mMaxUpdates))
    {
        mResult = mGame->mStatus == StatusFailed ? mUpdates : kHeld;
        mOver = true;
    }
    return mOver;
}

LevelCheckIdle levelcheck_IdleStart(int runs)
{
    LevelCheckIdle idle;
    idle.runs = runs;
    idle.phaseStep = runs > 0 ? 1.0f / static_cast<float>(runs) : 0.0f;
    return idle;
}

void levelcheck_AddRun(LevelCheckIdle* idle, int updates)
{
    if (updates <= kStoppedAt)
    {
        float stoppedAt = (kStoppedAt - updates) * kStep;
        if (idle->stopped == 0 || stoppedAt < idle->stoppedAfter)
            idle->stoppedAfter = stoppedAt;
        idle->stopped++;
    }
    if (updates < 0)
        return;
    float seconds = updates * kStep;
    if (idle->lost == 0 || seconds < idle->shortest)
        idle->shortest = seconds;
    if (idle->lost == 0 || seconds > idle->longest)
        idle->longest = seconds;
    idle->lost++;
}

LevelCheckIdle levelcheck_IdleSquad(Level* game, const ImageData* picture, int runs, int maxUpdates)
{
    OutputHold holdOut(stdout), holdErr(stderr);
    LevelCheckIdle idle = levelcheck_IdleStart(runs);
    std::vector<ChildRun> children; // by run; pid -1 where the run is played here
    for (int run = 0; run < runs && runs > 1; run++)
        children.push_back(StartRun(game, picture, run, runs, maxUpdates));
    for (int run = 0; run < runs; run++)
    {
        int updates = -1;
        bool done = run < static_cast<int>(children.size()) && children[run].pid > 0 &&
                    FinishRun(children[run], &updates);
        if (!done)
            updates = PlayRun(game, picture, run, runs, maxUpdates);
        levelcheck_AddRun(&idle, updates);
    }
    return idle;
}

std::string levelcheck_IdleLine(const LevelCheckIdle& idle)
{
    std::string runs = std::to_string(idle.runs) + " run" + (idle.runs == 1 ? "" : "s");
    if (idle.runs > 1)
        runs += ", the entry doors' timers started 0 to " +
                Seconds(idle.phaseStep * static_cast<float>(idle.runs - 1), "%.3g") + " s along";
    // Runs stopped for their crowd held as long as they were played, no longer.
    std::string stopped;
    if (idle.stopped > 0)
        stopped = std::to_string(idle.stopped) + " stopped once more than " +
                  std::to_string(kLevelCheckMaxIntruders) +
                  " intruders were in play, the first after " + Seconds(idle.stoppedAfter) + " s";
    int held = idle.runs - idle.lost - idle.stopped;
    if (idle.lost == 0)
    {
        if (idle.stopped == 0)
            return "idle squad: held for 180 s (" + runs + ": none lost)";
        return "idle squad: held for at least " + Seconds(idle.stoppedAfter) + " s (" + runs +
               ": none lost, " + stopped + ")";
    }
    std::string line = "idle squad: lost after " + Seconds(idle.shortest) + " s (" + runs + ": " +
                       std::to_string(idle.lost) + " lost, from " + Seconds(idle.shortest) +
                       " to " + Seconds(idle.longest) + " s";
    if (held > 0)
        line += ", " + std::to_string(held) + " held for 180 s";
    if (idle.stopped > 0)
        line += ", " + stopped;
    return line + ")";
}

const char* const kLevelCheckKey =
    "key: # wall, L door or entry door, X secret, o unit, + medkit, ^ camera, blank or % floor, "
    "? a tile the game cannot place (see below)";

std::vector<std::string> levelcheck_Picture(const ImageData* picture)
{
    std::vector<std::string> rows;
    for (int y = 0; y < picture->height; y++)
    {
        std::string row;
        for (int x = 0; x < picture->width; x++)
            row += TileCharacter(picture, x, y);
        rows.push_back(row);
    }
    return rows;
}

std::string levelcheck_IdleSkip(Level* game, const std::vector<LevelCheckProblem>& problems)
{
    size_t unreachable = 0;
    bool firstUnreachable = false; // the first secret, which intruders make for
    ObjectList<Secret> secretList = game->Secrets();
    size_t secrets = secretList.size();
    int firstX = 0, firstY = 0;
    if (secrets > 0)
    {
        const Secret* first = *secretList.begin();
        firstX = playable_TileOf(first->mPosition.x);
        firstY = playable_TileOf(first->mPosition.y);
    }
    for (const LevelCheckProblem& problem : problems)
        if (problem.rule == LevelCheckRule::SecretReach)
        {
            unreachable++;
            firstUnreachable = firstUnreachable || (problem.x == firstX && problem.y == firstY);
        }
    for (const LevelCheckProblem& problem : problems)
        if (problem.error)
            return "idle squad: not played, because the level has errors";
    if (firstUnreachable && unreachable < secrets)
        // Every intruder searches again at every tick for a way that does not exist; a crowd of
        // hundreds by the end would take the runs minutes.
        return "idle squad: not played: intruders make only for the first secret, at (" +
               std::to_string(firstX) + ", " + std::to_string(firstY) +
               "), which none can reach, so they gather where they come in and the "
               "level holds unless one of them passes over another secret while it "
               "hunts a unit";
    if (unreachable == secrets)
        // Intruders walk only where the path search leads them, so the outcome is sure; and
        // the crowd that gathers where they stand, searching again at every tick, would take
        // the runs many times longer than any level that can be lost.
        return "idle squad: held for 180 s (0 runs: no intruder can reach a secret, so "
               "no run can be lost)";
    return "";
}

bool LevelCheckReport::HasErrors() const
{
    for (const LevelCheckProblem& problem : problems)
        if (problem.error)
            return true;
    return false;
}

LevelCheckReport levelcheck_ReportPicture(const ImageData* picture, bool idleRuns)
{
    LevelCheckReport report;
    if (picture == nullptr || !Level::CanLoadLevelImage(picture))
    {
        report.problems.push_back(LevelCheckProblem{
            LevelCheckRule::File, true, -1, -1,
            "the picture is no 8-bit RGBA picture of at most " +
                std::to_string(kLevelCheckMaxPicture) + " tiles a side: the game refuses it."});
        if (idleRuns)
            report.idle = "idle squad: not played, because the level has errors";
        return report;
    }
    report.picture = levelcheck_Picture(picture);

    // The level world alone: no window, no sound, no data files beyond the picture. What the
    // loader prints is the game's own echo, not the checker's output.
    Level level;
    Level* game = &level;
    {
        OutputHold holdOut(stdout);
        game->LoadLevelImage(1, imageloader_Copy(picture));
    }
    report.problems = levelcheck_Check(game);
    if (!idleRuns)
        return report;
    report.idle = levelcheck_IdleSkip(game, report.problems);
    if (report.idle.empty())
        report.idle = levelcheck_IdleLine(
            levelcheck_IdleSquad(game, picture, kLevelCheckRuns, kUpdatesPerLevel));
    return report;
}

LevelCheckReport levelcheck_ReportFile(const char* file, bool idleRuns)
{
    LevelCheckReport report;
    ImageData* picture = levelcheck_ReadPicture(file, &report.problems);
    if (picture == nullptr)
        return report;
    report = levelcheck_ReportPicture(picture, idleRuns);
    imageloader_destroy(picture);
    return report;
}

std::vector<std::string> levelcheck_Lines(const LevelCheckReport& report)
{
    std::vector<std::string> lines = report.picture;
    if (!report.picture.empty())
        lines.push_back(kLevelCheckKey);
    for (const LevelCheckProblem& problem : report.problems)
        lines.push_back(levelcheck_Format(problem));
    if (!report.idle.empty())
        lines.push_back(report.idle);
    return lines;
}

int levelcheck_Main(const char* file)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    LevelCheckReport report = levelcheck_ReportFile(file, true);
    for (const std::string& line : levelcheck_Lines(report))
        printf("%s\n", line.c_str());
    return report.HasErrors() ? 1 : 0;
}
