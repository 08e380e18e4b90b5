// Recorded input: the versioned text format of a recording, the recorder that writes every
// frame's step and input as the System receives it, and the reader that checks a file whole
// before anything of it is played back.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class System;

// The first word of every recording and the format version this program writes and reads.
extern const char* const kReplayMagic;
extern const int kReplayVersion;

// One input event of a frame, in the order the System received it.
struct ReplayEvent
{
    enum class Kind
    {
        Press,   // a, b: window position
        Move,    // a, b: window position
        Release, // a, b: window position
        KeyDown, // a: program key code
        KeyUp,   // a: program key code
        Focus,   // a: 1 gained, 0 lost; b: System::Focus* bits
    };
    Kind kind;
    int a;
    int b;
};

// One frame: the time step the frame's update took and the input it delivered.
struct ReplayFrame
{
    float step;
    std::vector<ReplayEvent> events; // in arrival order
};

// A whole recording, as read from its file.
struct Replay
{
    // The level files the recording was made with: name and checksum (replay_FileChecksum).
    std::vector<std::pair<std::string, std::string>> levels;
    // The options of section "Game" at the start, key and value (they steer the game).
    std::vector<std::pair<std::string, std::string>> gameOptions;
    std::vector<ReplayFrame> frames;
    // The level file a "--level" run played, as given then, and its checksum; "" for none.
    std::string playFile;
    std::string playChecksum;
};

// Parses a recording. Returns false with a one-line reason ("line N: ...") for anything that
// is not a complete file of this version: a wrong first line, an unknown line, a bad number,
// frames out of order, or a missing or wrong "end" line (a cut-off file).
bool replay_Parse(const std::string& text, Replay* out, std::string* error);

// Reads and parses a recording file; the reason names the file.
bool replay_Load(const std::string& path, Replay* out, std::string* error);

// The checksum of the data file that the game's lookup finds for name (the per-user folder
// first, then the shipped data): 16 hex digits of FNV-1a 64 over its bytes, or "missing".
std::string replay_FileChecksum(const char* name);
// The same checksum of the file at a path, and of an open file (closed here; null: "missing").
std::string replay_PathChecksum(const std::string& path);
std::string replay_StreamChecksum(FILE* file);

// True when every level file of the recording has the same checksum here; otherwise false
// with a message that names the first file that differs.
bool replay_CheckLevels(const Replay& replay, std::string* error);

// Puts the recorded "Game" options in place of the ones read from the options file, and keeps
// the options file as it is for the rest of the run (a replay must not change the settings).
void replay_ApplyOptions(const Replay& replay);

// Hands one recorded frame's input to the System as the event pump would have.
void replay_Feed(System* system, const ReplayFrame& frame);

// Writes a recording while the game runs: the System reports each event it queues and each
// frame's step. The file is flushed after every frame, so a run that ends abnormally leaves
// every frame before the last one on disk (without its "end" line).
class ReplayRecorder
{
public:
    ReplayRecorder();
    ~ReplayRecorder();
    // Creates the file and writes the header: the level files' checksums and the options of
    // section "Game". False with the reason when the file cannot be made.
    // playFile, when not empty, is the level file of a "--level" run, named with its checksum.
    bool Open(const std::string& path, const std::vector<std::string>& levelNames,
              std::string* error, const std::string& playFile = "");
    // Called by the System as it queues input (window events only).
    void Touch(int type, int x, int y);
    void Key(int down, int key);
    void Focus(int gained, unsigned int what);
    // Called by System::Update with the step it hands to the state: writes the frame's line and
    // the input queued since the previous frame.
    void Frame(float step);
    // Writes the "end" line and closes the file; called once at the end of the run.
    void Close();

private:
    FILE* mFile; // owned
    int mFrames;
    std::vector<ReplayEvent> mPending; // queued since the last frame
};
