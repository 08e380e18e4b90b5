// Fuzzer of level play: the inputs of fuzz_level (a small level picture built from the bytes,
// then commands), played for up to 700 updates, long enough for intruders to come in, walk to
// the secret, meet the units, fight and lose or win. Slower per input than fuzz_level, which
// covers the loader at many times its rate.
//
// Runs without a GL context, as fuzz_level does: the GL library ignores every call.
#include <cstdint>

#include "fuzzsupport.h"
#include "levelinput.h"

namespace
{
// Enough for an intruder from every entry door (one each 600 ticks) to arrive and act.
const int kCommands = 400;
const int kUpdates = 700;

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
    fuzz::Bytes in(data, size);
    int w, h;
    fuzz::WriteLevelFromBytes(in, &w, &h);
    fuzz::PlayLevel(sSystem, in, w, h, true, kCommands, kUpdates);
    return 0;
}
