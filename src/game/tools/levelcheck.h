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
// The idle squad's simulation: how many runs, each with the intruders' arrival at its own
// phase, and the most intruders in play at once before a run is stopped (more than one entry
// door lets in during a whole level): each searches its way again and again, so a crowd of
// hundreds, from many entry doors and no way in, would take the runs minutes.
const int kLevelCheckRuns = 8;
const int kLevelCheckMaxIntruders = 20;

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

// The most pixels on a side the checker decodes: the level loader's own limit. A larger file
// is refused from its header, before any pixel is decoded, as the game refuses it.
const int kLevelCheckMaxPicture = 256;

// Reads and decodes the file with the game's own decoder, before anything hands it to the
// level loader (which would stop the process on a picture it cannot take). Returns the picture
// (the caller owns it), or null after adding the error that names the file. A picture that
// is not 8-bit RGBA, or whose header claims more than the loader takes, is also refused here
// (the latter without decoding it).
ImageData* levelcheck_ReadPicture(const char* file, std::vector<LevelCheckProblem>* problems);

// The rules on a level just loaded into game (LoadLevel or LoadLevelImage, before any update):
// size, units, secrets, colours, doors, entry doors, cameras and reachability by the game's
// own path search. Leaves the level as loaded, though the probe units it makes for the
// searches draw from rand(), as every new unit does. Problems come in the order of the rules
// (LevelCheckRule), and within a rule in scan order (top row first, left to right).
std::vector<LevelCheckProblem> levelcheck_Check(Level* game);

// The character picture of a level picture, one string a row, top row first: what the loader
// prints for each tile it places (# wall, L door or entry door, X secret, o unit, + medkit,
// ^ camera, % and blank floor), and ? for a tile it cannot place (a colour outside the legend,
// a door with nothing to attach to, a camera with no wall beside it). One character a tile,
// so the rows line up whatever the picture holds.
std::vector<std::string> levelcheck_Picture(const ImageData* picture);

// The key printed under the picture.
extern const char* const kLevelCheckKey;

// The outcome of the idle squad's runs.
struct LevelCheckIdle
{
    int runs = 0;
    int lost = 0;              // runs in which an intruder reached a secret
    float shortest = 0.0f;     // seconds of play until the first loss among the lost runs
    float longest = 0.0f;      // and until the last; both 0 when no run was lost
    float phaseStep = 0.0f;    // seconds the entry doors' timers of each run start ahead of the
                               // run before: run r starts them r * phaseStep s along
    int stopped = 0;           // runs stopped, not lost, once too many intruders were in play
    float stoppedAfter = 0.0f; // seconds of play until the first such stop; 0 when none
};

// Plays the picture runs times on game with nobody giving orders, in fixed steps of 1/60 s,
// each run until it is lost, maxUpdates updates have passed (10800 for the whole 180 s), or
// more than kLevelCheckMaxIntruders intruders are in play (the run is then counted as stopped).
// Every run starts from the random numbers of a fresh game; what differs is the phase of the
// intruders' arrival, as in play, where nobody starts a level on the same frame twice: run r
// starts every entry door's timer r / runs seconds along, so its intruders come that much
// sooner. Runs beyond one are played side by side in child processes of their own (each from
// the state this process is in, so the outcome is the same as one after the other); a run
// whose process cannot be started is played here. game is left in no particular state.
// picture is copied for every run and stays the caller's. Prints nothing: the loads' pictures
// and the units' log lines are held back from standard output meanwhile.
LevelCheckIdle levelcheck_IdleSquad(Level* game, const ImageData* picture, int runs,
                                    int maxUpdates);

// One run of the idle squad played a slice of updates at a time, as the level editor plays it
// between frames; levelcheck_IdleSquad plays each of its runs through one of these at once.
class LevelCheckRun
{
public:
    // Run number run of runs (its phase as levelcheck_IdleSquad gives it): loads a copy of
    // picture into game from the random numbers of a fresh game (srand(1) on whatever rand()
    // state is current) with the entry doors' timers that far along. game stays the caller's.
    LevelCheckRun(Level* game, const ImageData* picture, int run, int runs, int maxUpdates);
    // Plays at most count more updates; true once the run is over.
    bool Play(int count);
    // Once over: the updates until it was lost (0 or more), or a negative code for a run that
    // held or was stopped for its crowd; for levelcheck_AddRun.
    int Result() const { return mResult; }

private:
    Level* mGame; // not owned
    int mMaxUpdates;
    int mUpdates = 0;
    size_t mCounted = 0; // the live list's size when intruders were last counted
    int mResult = 0;
    bool mOver = false;
};

// The start of an idle squad's tally of runs runs (the phase between runs set).
LevelCheckIdle levelcheck_IdleStart(int runs);
// Adds one run's Result to the tally.
void levelcheck_AddRun(LevelCheckIdle* idle, int result);

// The idle line when the runs are not played for the level just checked on game (problems are
// levelcheck_Check's): errors, the first secret out of reach, or no secret reachable. Empty
// when the runs are to be played.
std::string levelcheck_IdleSkip(Level* game, const std::vector<LevelCheckProblem>& problems);

// The summary line of the idle squad's runs, which says what differed between them:
// "idle squad: lost after S s ..." or "idle squad: held for 180 s ...".
std::string levelcheck_IdleLine(const LevelCheckIdle& idle);

// The checker's whole report on one level: what the command line prints and what the level
// editor's panel shows, line for line.
struct LevelCheckReport
{
    std::vector<std::string> picture;        // levelcheck_Picture; empty when refused unread
    std::vector<LevelCheckProblem> problems; // in the order of the rules
    std::string idle;                        // the idle squad's line; empty when not asked for

    // Whether any problem is an error (the level is unusable; exit status 1).
    bool HasErrors() const;
};

// Checks a level picture held in memory (the editor's, or a file's once read), which stays the
// caller's: its picture, the rules, and with idleRuns the idle squad's runs (about a second at
// worst) or the line that says why none was played. Runs on a level world of its own and
// prints nothing.
LevelCheckReport levelcheck_ReportPicture(const ImageData* picture, bool idleRuns);

// As levelcheck_ReportPicture, on a file read as the game reads it: a file it refuses gives a
// report with one error and no picture.
LevelCheckReport levelcheck_ReportFile(const char* file, bool idleRuns);

// The report as lines of text, with no line ends: the picture, the key, one line per problem
// (levelcheck_Format), then the idle squad's line. The one formatter of the checker's output.
std::vector<std::string> levelcheck_Lines(const LevelCheckReport& report);

// `vaultkeep --check-level FILE`: prints levelcheck_Lines of the file's report on standard
// output, with no window and no sound. Returns the exit status: 1 when there is an error, 0
// otherwise. Called by main before anything else starts.
int levelcheck_Main(const char* file);
