// Running the game for "--record" and "--replay": the checks before it starts, the digest
// trace per frame, and the report of how the game ended.
#pragma once

#include "app/system.h"

struct CommandLine;

// Records (line.record) or replays (line.replay, in a window or headless) the game made of
// these screens. Prints the report at the end; returns the process's exit status: 0, or 1
// with a message when the recording cannot be written, or the replay file is broken or was
// made for other level files.
int replayrun_Main(const CommandLine& line, const ScreenMakers& screens);
