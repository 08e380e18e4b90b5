// What the two level fuzzers share: a small level picture built from the input bytes and
// written as a valid RGBA PNG, and the commands after it played against the running game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class GameState;
class System;

namespace fuzz
{
// Reads the input from its first byte on; past the end every byte reads as 0.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size), mAt(0) {}
    bool More() const { return mAt < mSize; }
    uint8_t Next() { return mAt < mSize ? mData[mAt++] : 0; }

private:
    const uint8_t* mData; // not owned: the fuzzer's input
    size_t mSize;
    size_t mAt;
};

// Builds the System as main does, minus the window, and enters the title screen; once, from
// LLVMFuzzerInitialize, after fuzz::Initialize. Also writes the empty level PlayLevel ends on.
System* StartGame();

// Takes a level from the bytes (width, height, one legend colour per pixel) and writes it as
// "level1.png" into the private folder; *w and *h receive its size in tiles.
void WriteLevelFromBytes(Bytes& in, int* w, int* h);
// As WriteLevelFromBytes, up to maxWidth x maxHeight tiles (at most 255 a side).
void WriteLevelFromBytes(Bytes& in, int* w, int* h, int maxWidth, int maxHeight);

// Loads level 1 on the level screen, selects everything when selectAll is true, then plays
// the remaining bytes as commands, one update after each (a wait takes up to 32): at most
// maxCommands commands and maxUpdates updates in all. Ends with EndOnEmptyLevel.
void PlayLevel(System* system, Bytes& in, int w, int h, bool selectAll, int maxCommands,
               int maxUpdates);

// Goes to the level screen and loads the empty level (LoadEmptyLevel), so that the next input
// starts from the same screen and level.
void EndOnEmptyLevel(System* system);

// Loads the empty level written by StartGame (one floor tile, no objects): every object,
// bullet and dead unit of the input is freed. The last step of an input that loaded a level.
void LoadEmptyLevel(GameState* game);
} // namespace fuzz
