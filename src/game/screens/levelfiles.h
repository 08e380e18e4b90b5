// Level files beyond the designed two: decoding a picture from any path, the per-user "levels"
// folder, the checker's verdict as the screens show it, the progress kept in the options, and
// what the command line asks the screens to open first.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "render/imageloader.h"

// One line of the checker's verdict on a level.
struct LevelLine
{
    bool error = false; // an error refuses the level; otherwise a warning
    int x = -1;         // the tile at fault, or -1 when the line names none
    int y = -1;
    std::string text; // the whole line as the checker prints it ("error: (3, 4): ...")
};

// Judges a level: picture when it is not null (not taken over), else the file at path. The
// checker lives above the screens, so the program's entry hands it over once at start-up.
typedef std::vector<LevelLine> (*LevelJudge)(const ImageData* picture, const std::string& path);

// The checker's idle-squad runs on one picture, done a slice at a time so that a screen can go
// on drawing meanwhile. Made by the checker's side (IdleSquadMaker); owned by its caller.
class IdleSquadJob
{
public:
    virtual ~IdleSquadJob() {}
    // Runs for about the given seconds of wall time; true once every run is done. The program's
    // rand() sequence and its output are as they were after each call.
    virtual bool Step(double seconds) = 0;
    // The checker's "idle squad: ..." line once done; before, how far the runs have come.
    virtual std::string Line() const = 0;
};
// Starts the runs on a copy of picture (which stays the caller's).
typedef IdleSquadJob* (*IdleSquadMaker)(const ImageData* picture);
// Set with the judge; null (no runs) unless the entry hands one over.
void levelfiles_SetIdleSquad(IdleSquadMaker maker);
// A new job for the picture, or null without a maker.
IdleSquadJob* levelfiles_StartIdleSquad(const ImageData* picture);

// Sets the judge used by levelfiles_Judge; called by main before any screen exists.
void levelfiles_SetJudge(LevelJudge judge);
// The verdict on a picture or file; without a judge, none (every level passes). Leaves the
// sequence of rand() where it was, so that looking at a level changes no game played after.
std::vector<LevelLine> levelfiles_Judge(const ImageData* picture, const std::string& path);
// The first error line of a verdict, or "" when it has none.
std::string levelfiles_FirstError(const std::vector<LevelLine>& verdict);

// Decodes the PNG at path; null with the reason when it cannot be read or decoded, or when it
// is no 8-bit RGBA picture. The caller owns the result (imageloader_destroy).
ImageData* levelfiles_ReadPicture(const std::string& path, std::string* reason);
// A new picture of width x height pixels, every one transparent black; the caller owns it.
ImageData* levelfiles_NewPicture(int width, int height);

// The folder of custom levels: "levels" in the per-user folder (not made here).
std::string levelfiles_Folder();
// Makes the folder when it is missing; false when it cannot be made.
bool levelfiles_MakeFolder();
// The names of the "*.png" files in the folder, sorted; none when it is missing.
std::vector<std::string> levelfiles_List();
// The last part of a path.
std::string levelfiles_BaseName(const std::string& path);

// Progress, kept in the options as Game_LevelsWon: shipped levels by number ("1"), custom
// ones by file name. Whether the key was won, and marking it won (saved at once).
bool levelfiles_IsWon(const std::string& key);
void levelfiles_MarkWon(const std::string& key);

// What the command line asks the screens to show first instead of the title.
struct ScreenStart
{
    std::string playFile; // --level: play this file
    std::string editFile; // --edit: edit this file (made when it does not exist)
};
// Set by the program's entry before the run starts; taken once by the title screen as it
// first becomes current.
void levelfiles_SetStart(const ScreenStart& start);
ScreenStart levelfiles_TakeStart();

// Keeps the sequence of rand() as it is for its lifetime: what runs meanwhile draws from a
// sequence of its own, the one the program starts with.
class RandHold
{
public:
    RandHold();
    ~RandHold();
    RandHold(const RandHold&) = delete;
    RandHold& operator=(const RandHold&) = delete;

private:
    char mState[128]; // the sequence used meanwhile
    char* mSaved;     // the program's sequence, as the C library holds it
};
