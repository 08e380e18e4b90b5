// Shared set-up of the benchmarks: the program's window, System and screens brought up once,
// generated levels in a temporary per-user folder, and the busy window-sized level.
#pragma once

#include <string>
#include <vector>

#include "core/mathtypes.h"
#include "game/world/pathsearch.h"

class GameState;
class State;
class System;

namespace vkbench
{
// Level numbers of the pictures the benchmarks write ("level<n>.png" in their own folder).
enum
{
    kBusyLevel = 50, // 39 x 22 tiles: exactly the part of the window the map is drawn in
    kOpenLevel = 51, // 128 x 128 floor tiles, no walls
    kTinyLevel = 52, // one floor tile: its draw is little more than the background and the HUD
};

// Brings the program up as its start-up does: SDL video, the System (with the per-user folder
// pointed at a temporary one, so no personal options or data apply), the 1280 x 768 window,
// both screens and the shader programs, the pixel projection; the title screen is current.
// Called by every benchmark; the first call does the work. Exits when there is no display.
System* Env();
// Takes down what Env brought up, as the program's shutdown does, and removes the folder.
void Shutdown();
// The temporary per-user folder (valid after Env).
std::string FolderPath();
// The level screen and the title screen of Env's System (not owned).
GameState* Game();
State* Title();

// The rows of the busy level: rooms with doors, entry doors, a secret, medkits and a camera.
const std::vector<std::string>& BusyLevelRows();
// Writes the generated levels into the per-user folder (once; Env calls it).
void WriteLevels();

// Loads the busy level and adds `units` units, half of the squad (types 0 and 1, on the right
// half) and half intruders (on the left half), every squad unit ordered to attack an intruder.
// Then runs `warmup` updates, so that everybody is aiming or shooting and bullets fly.
void SetUpBusyLevel(GameState* game, int units, int warmup);
// How many live objects of the level are bullets.
int CountBullets(const GameState* game);
// Floor tiles of the loaded level (white, green, orange), row by row.
std::vector<IVec> FloorTiles(const GameState* game);

// One frame as the program's loop runs it, minus event pumping and the limiter: multisampling
// on, the level update (when `game` is given), the System's DrawFrame of `state`, the GL error
// check, the buffer swap, then glFinish so that the software rasteriser's work is counted.
void RunFrame(State* state, GameState* game);
// Only the drawing part: clear, the state's Draw, glFinish.
void DrawOnly(State* state);
} // namespace vkbench

namespace vkbench
{
// A fixed workload for instruction counting under callgrind ("vk_bench --vk_count=NAME"): it
// sets itself up, then brackets exactly the measured part with CountBegin and CountEnd.
typedef void (*CountWorkload)();
// Registers a workload by name; called from static initialisers of the benchmark files.
bool RegisterCount(const char* name, CountWorkload workload);
// Writes the state trace of fixed scenarios to a file ("vk_bench --vk_trace=FILE"): every live
// object after every update, exactly. Two builds whose traces are equal behaved alike.
bool WriteTrace(const char* path);
// Writes the draw calls of a screen to a file for the reference renderer ("vk_bench
// --vk_dump_scene=WHAT,FILE"): WHAT is "title" or the busy level's unit count.
bool DumpScene(const char* what, const char* path);
// Start and end of the measured part; CountEnd reports how many operations it held.
void CountBegin();
void CountEnd(long operations);
} // namespace vkbench
