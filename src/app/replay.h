// Recorded input: the versioned text format of a recording, the recorder that writes every
// frame's step and input as the System receives it, and the reader that checks a file whole
// before anything of it is played back.
#pragma once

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
    // Empty for a file that ends with its "end" line. For a recording cut off (the game was
    // killed, the disk filled), what was left out; frames then holds its complete frames.
    std::string cutOff;
    // The level file a "--level" run played, as given then, and its checksum; "" for none.
    std::string playFile;
    std::string playChecksum;
};

// The largest recording replay_Load reads: hours of play, far below what would exhaust memory.
extern const long kReplayMaxBytes;

// Parses a recording. Returns false with a one-line reason ("line N: ...") for anything that
// is not a file of this version: a wrong first line, an unknown line, a bad number, frames out
// of order, a wrong "end" line or text after it. A file without its "end" line is a recording
// that stopped early: it parses up to its last complete frame, and cutOff says so. A frame is
// complete when the file goes on after its last line; the recorder writes each frame whole,
// so a line cut in the middle belongs to the frame that the cut left unfinished.
bool replay_Parse(const std::string& text, Replay* out, std::string* error);

// Reads and parses a recording file; the reason names the file. Only a plain file of at most
// kReplayMaxBytes is read: a named pipe or a device is refused before any read.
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
// frame's step. Each frame goes to the file whole, in one write, as soon as it is known, so a
// run that ends abnormally leaves every frame it played on disk (without the "end" line).
// When a write fails (a full disk, /dev/full), the recorder says so once on standard error,
// cuts the file back to its last whole frame where it can, and records nothing more; the game
// plays on.
class ReplayRecorder
{
public:
    ReplayRecorder();
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;
    // Creates the file and writes the header: the level files' checksums and the options of
    // section "Game". False with the reason when the file cannot be made; a header that cannot
    // be written is a failed recording (Failed), not a false return.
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
    // Writes the "end" line, makes the file durable and closes it; called once at the end of
    // the run.
    void Close();
    // True once a write, the flush to disk or the close has failed (the message has been
    // printed then): the run must end with status 1.
    bool Failed() const { return mFailed; }

private:
    // Writes the text whole; on failure says so once and stops recording.
    void Write(const std::string& text);
    // Reports the failure of what (the system call's errno is the reason), closes the file.
    void Fail(const char* what);

    int mFd; // owned; -1 when not recording
    std::string mPath;
    bool mPlainFile;  // a plain file can be cut back to its last whole frame
    long long mWhole; // bytes of whole frames (and the header) written so far
    bool mFailed;
    int mFrames;
    std::vector<ReplayEvent> mPending; // queued since the last frame
};
