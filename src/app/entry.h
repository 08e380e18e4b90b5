// Process entry: command line, floating-point signal handler, SDL start-up, the frame loop
// with its rate limiter and GL error check, and shutdown.
#pragma once

#include <cstdint>

#include "app/system.h"

struct CommandLine;
struct Replay;
class ReplayRecorder;

// What a run beyond the designed one needs from the layer above: the checks before it starts,
// and the report after each frame and at the end. Made by the replay driver of the game.
class RunHooks
{
public:
    virtual ~RunHooks() {}
    // After the System is built (the options are read) and before the window opens; false
    // ends the process with status 1 (the hook has said why).
    virtual bool Started(System* system) = 0;
    // After every frame's update; frame counts from 1.
    virtual void FrameDone(System* system, int frame) = 0;
    // Once, after the last frame and before shutdown.
    virtual void Finished(System* system, int frames) = 0;
};

// How one run goes. With nothing set it is the designed game.
struct RunSetup
{
    ReplayRecorder* recorder = nullptr; // "--record": told every event and step (not owned)
    const Replay* replay = nullptr;     // "--replay": its frames take the devices' place
    bool headless = false;              // with a replay: no window, no GL, no pacing
    RunHooks* hooks = nullptr;          // not owned
    ScreenMakers screens;               // the game's two screens, handed to the System
};

// The whole program after its command line is parsed: applies "-c" and "-s", starts SDL, runs
// the frame loop until quit (or the replay's last frame), shuts down; returns 0 after a
// normal quit.
int entry_Main(const CommandLine& line, const RunSetup& setup);

// Frame-rate limiter: at most one frame per 16 ms unless __GL_SYNC_TO_VBLANK turns it off.
void frameratelimiter_start();
void frameratelimiter_stop();
void frameratelimiter_limit_rate();
// The delay limit_rate would sleep for a frame that ran from start to stop (for tests).
uint32_t frameratelimiter_DelayFor(uint32_t start, uint32_t stop);
// False once __GL_SYNC_TO_VBLANK has switched the limiter off for the rest of the run.
bool frameratelimiter_Enabled();
// Makes the calling thread's timed sleeps end when asked rather than up to the kernel's default
// slack later; limit_rate calls it before its first sleep.
void frameratelimiter_TightenSleep();

// True when no window can be opened: DISPLAY is unset or empty and SDL_VIDEODRIVER asks for no
// driver. The start-up then says so and exits with status 1 before SDL starts.
bool entry_DisplayMissing();
// The text the SIGFPE handler writes for a reason code.
const char* entry_FpeReason(int code);
// Installs the SIGFPE handler.
void entry_InstallSignalHandler();
// Maps a glGetError value to its name ("Unknown" for anything unlisted).
const char* entry_GlErrorName(unsigned int error);
