// Fuzzer of recordings: the input is read as a replay file; a file the reader accepts is
// played into a freshly built game from its title screen, as "--replay --headless" plays it,
// for at most a few hundred frames. Refused files must be refused with a reason, and accepted
// ones must play without a fault, whatever their input does on the title, options and level
// screens.
//
// One System serves the whole process: per input, the two screens, the sound system, the
// input queues and the pointers are built anew exactly as a new System builds them, and only
// the resource manager stays, with its cache of decoded textures and parsed fonts held for
// good. Decoding the shipped images again for every input took most of the time, and their
// bytes never change within a run.
//
// Runs without a GL context, as the level fuzzers do: the GL library ignores every call.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/replay.h"
#include "app/system.h"
#include "core/platform.h"
#include "fuzzsupport.h"
#include "fuzzsystem.h"

namespace
{
const size_t kMaxFrames = 400;

System* sSystem = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    srand(1);
    sSystem = fuzz::MakeKeptSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    if (!replay_Parse(text, &replay, &error))
    {
        if (error.empty())
            abort(); // a refusal always says why
        return 0;
    }
    // Whether the checksums match the shipped levels or not, the lookup runs as in the program.
    replay_CheckLevels(replay, &error);

    // Each run of the program starts with the C library's default random sequence.
    srand(1);
    System* system = sSystem;
    fuzz::ConstructSystem(system);
    replay_ApplyOptions(replay);
    fuzz::BuildScreens(system);
    system->ChangeState(system->mIntroState);
    for (size_t i = 0; i < replay.frames.size() && i < kMaxFrames && mRunning; i++)
    {
        replay_Feed(system, replay.frames[i]);
        system->Advance(replay.frames[i].step);
    }
    fuzz::TearDownSystem(system);
    // The title screen's quit ends only this input.
    mRunning = true;
    return 0;
}
