/* A probe preloaded into the real program by the benchmarks: it wraps SDL_GL_SwapBuffers (and
 * glXSwapBuffers, for the SFML start-up yardstick, which draws without SDL) to time the way to
 * the first drawn frame, or to measure the CPU time the whole process (every
 * thread) uses per second of wall time, on the title screen or in play, and then ends the
 * process. Settings come from the environment:
 *   VK_PROBE_OUT      file that receives one line of "name value" pairs (required)
 *   VK_PROBE_MODE     "startup" (the default) or "cpu"
 *   VK_PROBE_LAUNCH   CLOCK_MONOTONIC nanoseconds just before the launcher started the program
 *   VK_PROBE_PLAY     "1": press Return once the title is up, which starts level 1
 *   VK_PROBE_SECONDS  length of the CPU measurement window (default 5)
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE /* RTLD_NEXT */
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum
{
    kPressAfterFrames = 10, /* the title is up and has drawn a few frames */
    kSettleFrames = 60,     /* about a second before measuring: the level is loaded */
};

static long long Now(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long long EnvNumber(const char* name, long long fallback)
{
    const char* text = getenv(name);
    return text != NULL && text[0] != '\0' ? atoll(text) : fallback;
}

static void Finish(const char* line)
{
    const char* path = getenv("VK_PROBE_OUT");
    FILE* out = path != NULL ? fopen(path, "w") : NULL;
    if (out != NULL)
    {
        fputs(line, out);
        fclose(out);
    }
    /* The measurement is over; the program's own shutdown is not part of it. */
    _exit(out != NULL ? 0 : 3);
}

static void PressReturn(void)
{
    /* Found at run time: the probe links no SDL, so that preloading it adds no library to a
     * program without SDL. Only the game (which has SDL) is asked to press keys. */
    int (*push)(SDL_Event*) = (int (*)(SDL_Event*))dlsym(RTLD_DEFAULT, "SDL_PushEvent");
    if (push == NULL)
        return;
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_RETURN;
    push(&event);
    event.type = SDL_KEYUP;
    event.key.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    push(&event);
}

/* Set while SDL_GL_SwapBuffers runs: a glXSwapBuffers inside it is the same frame. */
static int sInSdlSwap = 0;

/* One frame was shown. */
static void Swapped(void)
{
    static long frames = 0;
    static long long windowStart = 0, cpuStart = 0, lastSwap = 0, longest = 0;
    static long windowFrames = 0;
    frames++;

    const char* mode = getenv("VK_PROBE_MODE");
    char line[256];
    if (mode == NULL || strcmp(mode, "startup") == 0)
    {
        snprintf(line, sizeof(line), "first_frame_ns %lld\n",
                 Now(CLOCK_MONOTONIC) - EnvNumber("VK_PROBE_LAUNCH", 0));
        Finish(line);
    }

    int play = EnvNumber("VK_PROBE_PLAY", 0) == 1;
    if (play && frames == kPressAfterFrames)
        PressReturn();
    long start = (play ? kPressAfterFrames : 0) + kSettleFrames;
    if (frames < start)
        return;
    long long now = Now(CLOCK_MONOTONIC);
    if (frames == start)
    {
        windowStart = lastSwap = now;
        cpuStart = Now(CLOCK_PROCESS_CPUTIME_ID);
        return;
    }
    windowFrames++;
    if (now - lastSwap > longest)
        longest = now - lastSwap;
    lastSwap = now;
    if (now - windowStart >= EnvNumber("VK_PROBE_SECONDS", 5) * 1000000000LL)
    {
        snprintf(line, sizeof(line), "cpu_ns %lld wall_ns %lld frames %ld longest_frame_ns %lld\n",
                 Now(CLOCK_PROCESS_CPUTIME_ID) - cpuStart, now - windowStart, windowFrames,
                 longest);
        Finish(line);
    }
}

void SDL_GL_SwapBuffers(void)
{
    static void (*real)(void) = NULL;
    if (real == NULL)
        real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    sInSdlSwap = 1;
    real();
    sInSdlSwap = 0;
    Swapped();
}

/* The GLX types are left out (Display* and GLXDrawable, an XID), so that no GL header is needed. */
void glXSwapBuffers(void* display, unsigned long drawable)
{
    static void (*real)(void*, unsigned long) = NULL;
    if (real == NULL)
        real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    if (!sInSdlSwap)
        Swapped();
}
