// Fuzzer of the level checker: level pictures built from the bytes as fuzz_level builds them,
// up to the window's 39 x 22 tiles, checked rule by rule, reported line by line and played by a
// short idle squad run, and the input itself read as a level file, which the checker must
// refuse with a message or take, never abort on.
//
// Runs on the level world alone, as the checker does: no System, no window, no GL.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "game/tools/levelcheck.h"
#include "game/world/level.h"
#include "levelinput.h"

namespace
{
// One run of a few hundred updates: long enough for the first intruders (600 ticks) to come
// in, short enough to keep an input cheap.
const int kIdleRuns = 1;
const int kIdleUpdates = 700;

Level* sLevel = nullptr; // owned; lives for the whole run
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    sLevel = new Level();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Level* game = sLevel;

    // The bytes as they are, as a file handed to the checker: refused with one error, or a
    // picture the loader can take.
    fuzz::WriteFile("input.png", data, size);
    std::vector<LevelCheckProblem> problems;
    ImageData* raw = levelcheck_ReadPicture((fuzz::Folder() + "/input.png").c_str(), &problems);
    if (raw == nullptr && (problems.size() != 1 || !problems[0].error))
        __builtin_trap();
    imageloader_destroy(raw);

    // A level from the bytes, checked and played.
    fuzz::Bytes in(data, size);
    int w, h;
    fuzz::WriteLevelFromBytes(in, &w, &h, kLevelCheckMaxWidth, kLevelCheckMaxHeight);
    std::string file = fuzz::Folder() + "/level1.png";
    problems.clear();
    ImageData* picture = levelcheck_ReadPicture(file.c_str(), &problems);
    ImageData* again = levelcheck_ReadPicture(file.c_str(), &problems);
    if (picture == nullptr || again == nullptr || !problems.empty())
        __builtin_trap();
    game->LoadLevelImage(1, picture);
    for (const LevelCheckProblem& problem : levelcheck_Check(game))
        if (problem.x >= w || problem.y >= h || levelcheck_Format(problem).empty())
            __builtin_trap();
    // The report's picture is whole: one row a tile row, one character a tile.
    LevelCheckReport report = levelcheck_ReportPicture(again, false);
    if (report.picture.size() != static_cast<size_t>(h) ||
        levelcheck_Lines(report).size() != report.picture.size() + 1 + report.problems.size())
        __builtin_trap();
    for (const std::string& row : report.picture)
        if (row.size() != static_cast<size_t>(w))
            __builtin_trap();
    LevelCheckIdle idle = levelcheck_IdleSquad(game, again, kIdleRuns, kIdleUpdates);
    if (idle.runs != kIdleRuns || idle.lost > idle.runs)
        __builtin_trap();
    levelcheck_IdleLine(idle);
    imageloader_destroy(again);
    return 0;
}
