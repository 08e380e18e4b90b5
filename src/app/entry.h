// Process entry: command line, floating-point signal handler, SDL start-up, the frame loop
// with its rate limiter and GL error check, and shutdown.
#pragma once

#include <cstdint>

// The whole program; returns the exit status of a normal quit (0).
int vk_main(int argc, char** argv);

// Reads "-c" and "-s" into mFilesDirOverride and mServerAddressOverride; a "-c" naming no
// existing path prints a message and exits with status 1.
void entry_ParseCommandLine(int argc, char** argv);

// Frame-rate limiter: at most one frame per 16 ms unless __GL_SYNC_TO_VBLANK turns it off.
void frameratelimiter_start();
void frameratelimiter_stop();
void frameratelimiter_limit_rate();
// The delay limit_rate would sleep for a frame that ran from start to stop (for tests).
uint32_t frameratelimiter_delay_for(uint32_t start, uint32_t stop);
bool frameratelimiter_enabled();
// Makes the calling thread's timed sleeps end when asked rather than up to the kernel's default
// slack later; limit_rate calls it before its first sleep.
void frameratelimiter_tighten_sleep();

// The text the SIGFPE handler writes for a reason code.
const char* entry_FpeReason(int code);
// Installs the SIGFPE handler.
void entry_InstallSignalHandler();
// Maps a glGetError value to its name ("Unknown" for anything unlisted).
const char* entry_GlErrorName(unsigned int error);
