// The adapter between the checker's problems and the screens' verdict lines; the level is
// loaded into a world of its own with the program's output held back meanwhile.
#include "game/tools/levelverdict.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "game/tools/levelcheck.h"
#include "game/world/level.h"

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
