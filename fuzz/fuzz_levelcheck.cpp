// Fuzzer of the level checker: the level pictures of fuzz_level (a small picture built from the
// bytes), checked rule by rule and played by a short idle squad run, and the input itself read
// as a level file, which the checker must refuse with a message or take, never abort on.
//
// Runs without a GL context, as the other level fuzzers do: the GL library ignores every call.
#include <cstdint>
#include <string>
#include <vector>

#include "app/system.h"
#include "fuzzsupport.h"
#include "game/screens/gamestate.h"
#include "game/tools/levelcheck.h"
#include "levelinput.h"

namespace
{
// One run of a few hundred updates: long enough for the first intruders (600 ticks) to come
// in, short enough to keep an input cheap.
const int kIdleRuns = 1;
const int kIdleUpdates = 700;

System* sSystem = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    sSystem = fuzz::StartGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameState* game = static_cast<GameState*>(sSystem->mGameState);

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
    fuzz::WriteLevelFromBytes(in, &w, &h);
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
    LevelCheckIdle idle = levelcheck_IdleSquad(game, again, kIdleRuns, kIdleUpdates);
    if (idle.runs != kIdleRuns || idle.lost > idle.runs)
        __builtin_trap();
    levelcheck_IdleLine(idle);
    imageloader_destroy(again);
    fuzz::LoadEmptyLevel(game);
    return 0;
}
