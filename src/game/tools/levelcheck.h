// The level checker: reads a level picture the way the game does, names what would go wrong in
// play (with the tile at fault and the fix), and plays the level with an idle squad.
#pragma once

#include <string>
#include <vector>

#include "render/imageloader.h"

class Level;

// The most tiles the window shows: 39 across and 22 down, beside the frame of the map.
const int kLevelCheckMaxWidth = 39;
const int kLevelCheckMaxHeight = 22;
// The idle squad's simulation: how many runs, each from its own state of rand().
const int kLevelCheckRuns = 8;

// The rules of the checker, in the order their problems are listed.
enum class LevelCheckRule
{
    File,            // unreadable, not a PNG, not 8-bit RGBA, too large to load
    Size,            // larger than the window shows
    NoUnit,          // nobody to command
    NoSecret,        // nothing to guard
    Colour,          // a colour outside the legend
    DoorOrientation, // a door or entry door with nothing to attach to
    EntryBelow,      // an entry door without wall below it
    Spawn,           // an entry door whose intruders appear off open ground
    SecretReach,     // a secret that no intruder can reach
    UnitReach,       // a unit that can reach no medkit and no door
    Camera,          // a camera with no wall beside it
    UnitType,        // a unit type the game does not know
};

// One thing wrong with a level.
struct LevelCheckProblem
{
    LevelCheckRule rule;
    bool error;       // an error makes the level unusable (exit status 1); otherwise a warning
    int x;            // the tile at fault, counted from 0 at the top-left pixel; -1 when no one
    int y;            // tile is (the whole file or level)
    std::string text; // what goes wrong in play and how to fix it, in plain words
};

// The line the checker prints: "error: " or "warning: ", the place "(x, y): " when there is
// one, then the text.
std::string levelcheck_Format(const LevelCheckProblem& problem);

// Reads and decodes the file with the game's own decoder, before anything hands it to the
// level loader (which would stop the process on a picture it cannot take). Returns the picture
// (the caller owns it), or null after adding the error that names the file. A picture that
// decodes but is not 8-bit RGBA, or that is too large for the loader, is also refused here.
ImageData* levelcheck_ReadPicture(const char* file, std::vector<LevelCheckProblem>* problems);

// The rules on a level just loaded into game (LoadLevel or LoadLevelImage, before any update):
// size, units, secrets, colours, doors, entry doors, cameras and reachability by the game's
// own path search. Leaves the level as loaded, though the probe units it makes for the
// searches draw from rand(), as every new unit does. Problems come in the order of the rules
// (LevelCheckRule), and within a rule in scan order (top row first, left to right).
std::vector<LevelCheckProblem> levelcheck_Check(Level* game);

// The outcome of the idle squad's runs.
struct LevelCheckIdle
{
    int runs = 0;
    int lost = 0;          // runs in which an intruder reached a secret
    float shortest = 0.0f; // seconds of play until the first loss among the lost runs
    float longest = 0.0f;  // and until the last; both 0 when no run was lost
};

// Plays the picture runs times on game with nobody giving orders, run r starting after r calls
// of rand() beyond the program's starting sequence, in fixed steps of 1/60 s, each run until it
// is lost or maxUpdates updates have passed (10800 for the whole 180 s). picture is copied for
// every run and stays the caller's. Prints nothing: the loads' pictures and the units' log
// lines are held back from standard output meanwhile.
LevelCheckIdle levelcheck_IdleSquad(Level* game, const ImageData* picture, int runs,
                                    int maxUpdates);

// The summary line of the idle squad's runs: "idle squad: lost after S s ..." or
// "idle squad: held for 180 s ...".
std::string levelcheck_IdleLine(const LevelCheckIdle& idle);

// `vaultkeep --check-level FILE`: prints the level's character picture, one line per problem
// and the idle squad's line on standard output, with no window and no sound. Returns the exit
// status: 1 when there is an error, 0 otherwise. Called by main before anything else starts.
int levelcheck_Main(const char* file);
