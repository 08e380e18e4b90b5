// Fuzzer of level loading: the input bytes describe a small level picture (its size, then one
// legend colour per pixel), written as a valid 8-bit RGBA PNG named "level1.png"; the bytes
// after the pixels are commands, played for a few dozen updates. fuzz_levelplay plays the same
// inputs for much longer.
//
// Mutated PNG bytes almost never survive zlib and the chunk checksums, so a fuzzer fed with raw
// files spends its time in the decoder (which fuzz_png covers) and barely reaches the game;
// building the picture from the bytes sends nearly every input through the loader and the play.
//
// The level state needs GL when it is built (textures, font texts). This fuzzer runs without a
// GL context: with no context current, the GL library ignores every call, so the textures and
// buffers are empty names while the game logic, the level image and all objects are real.
// Nothing is drawn; drawing is covered by the GL tests and the play-throughs of the real program.
#include <cstdint>

#include "fuzzsupport.h"
#include "levelinput.h"

namespace
{
// Few enough that an input costs well under a millisecond: this fuzzer is for the loader and the
// first reactions to orders, fuzz_levelplay for what comes later. Nothing is selected before
// the commands: an order to every unit costs a path search each.
const int kCommands = 8;
const int kUpdates = 16;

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
    fuzz::PlayLevel(sSystem, in, w, h, false, kCommands, kUpdates);
    return 0;
}
