// Process entry and the frame loop: start-up in its fixed order, one frame per 16 ms at most,
// any OpenGL error ending the process, and an orderly shutdown.
#include "app/entry.h"

#include <GL/gl.h>
#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

#include "app/commandline.h"
#include "app/heap.h"
#include "app/replay.h"
#include "app/system.h"
#include "app/window.h"
#include "core/platform.h"

namespace
{
System* sSystem = nullptr;
Window* sWindow = nullptr;

int sLimiterEnabled = 1;
uint32_t sFrameStart = 0;
uint32_t sFrameStop = 0;
const uint32_t kTargetFrameMs = 16;

// Only async-signal-safe calls: write and abort.
void WriteText(const char* text)
{
    ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
    (void)ignored;
}

void FpeHandler(int signal, siginfo_t* info, void*)
{
    char line[64];
    // Formats the number by hand: snprintf is not async-signal-safe.
    const char prefix[] = "Signal: ";
    size_t n = 0;
    memcpy(line, prefix, sizeof(prefix) - 1);
    n = sizeof(prefix) - 1;
    char digits[12];
    int d = 0;
    unsigned value = signal < 0 ? 0u : static_cast<unsigned>(signal);
    do
    {
        digits[d++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && d < 11);
    while (d > 0)
        line[n++] = digits[--d];
    const char suffix[] = " caught, aborting!\n";
    memcpy(line + n, suffix, sizeof(suffix));
    WriteText(line);
    WriteText(entry_FpeReason(info != nullptr ? info->si_code : 0));
    abort();
}

void StartSdl()
{
    // Without an X display SDL would fall back to a text-mode driver that takes the terminal
    // over (alternate screen, hidden cursor, mouse tracking) and then fails anyway.
    if (entry_DisplayMissing())
    {
        fprintf(stderr, "no display: set DISPLAY or run on a desktop\n");
        exit(1);
    }
    const SDL_version* linked = SDL_Linked_Version();
    if (linked->major != 1 || linked->minor != 2 || linked->patch != 15)
    {
        printf("Compiled with SDL version: %d.%d.%d\n", 1, 2, 15);
        printf("Running with SDL version: %d.%d.%d\n", linked->major, linked->minor, linked->patch);
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
    {
        fprintf(stderr, "Failed to initialize SDL: %s\n", SDL_GetError());
        exit(1);
    }
}

void CheckGlErrorAndSwap()
{
    GLenum error = glGetError();
    if (error == GL_NO_ERROR)
    {
        SDL_GL_SwapBuffers();
        return;
    }
    fprintf(stderr, "OpenGL error: %s\n", entry_GlErrorName(error));
    exit(1);
}
} // namespace

bool entry_DisplayMissing()
{
    const char* display = getenv("DISPLAY");
    const char* driver = getenv("SDL_VIDEODRIVER");
    return (display == nullptr || display[0] == 0) && driver == nullptr;
}

const char* entry_FpeReason(int code)
{
    switch (code)
    {
    case FPE_INTDIV:
        return "Integer divide by zero\n";
    case FPE_INTOVF:
        return "Integer overflow\n";
    case FPE_FLTDIV:
        return "Floating-point divide by zero\n";
    case FPE_FLTOVF:
        return "Floating-point overflow\n";
    case FPE_FLTUND:
        return "Floating point underflow\n";
    case FPE_FLTRES:
        return "Floating-point inexact result\n";
    case FPE_FLTINV:
        return "Invalid floatin-point operation\n";
    case FPE_FLTSUB:
        return "Subscript out of range\n";
    default:
        return "Unknown type of floating point exception\n";
    }
}

void entry_InstallSignalHandler()
{
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = FpeHandler;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

const char* entry_GlErrorName(unsigned int error)
{
    switch (error)
    {
    case 0x500:
        return "GL_INVALID_ENUM";
    case 0x501:
        return "GL_INVALID_VALUE";
    case 0x502:
        return "GL_INVALID_OPERATION";
    case 0x503:
        return "GL_STACK_OVERFLOW";
    case 0x504:
        return "GL_STACK_UNDERFLOW";
    case 0x505:
        return "GL_OUT_OF_MEMORY";
    default:
        return "Unknown";
    }
}

void frameratelimiter_start()
{
    const char* sync = getenv("__GL_SYNC_TO_VBLANK");
    if (sync != nullptr && strcmp(sync, "0") != 0)
        sLimiterEnabled = 0;
    sFrameStart = SDL_GetTicks();
}

void frameratelimiter_stop()
{
    sFrameStop = SDL_GetTicks();
}

uint32_t frameratelimiter_DelayFor(uint32_t start, uint32_t stop)
{
    uint32_t elapsed = stop - start; // unsigned: correct across the counter's wrap
    if (elapsed <= kTargetFrameMs - 1)
        return kTargetFrameMs - elapsed;
    return 0;
}

bool frameratelimiter_Enabled()
{
    return sLimiterEnabled != 0;
}

void frameratelimiter_TightenSleep()
{
    // Linux lets a sleeping thread wake up to 50 us late by default, so that wake-ups can be
    // grouped; every frame's sleep pays it and the frame rate falls short of one per 16 ms.
    // The slack is a property of the calling thread: this is the thread that sleeps.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void frameratelimiter_limit_rate()
{
    if (!sLimiterEnabled)
        return;
    uint32_t delay = frameratelimiter_DelayFor(sFrameStart, sFrameStop);
    if (delay > 0)
    {
        static bool tightened = false;
        if (!tightened)
        {
            frameratelimiter_TightenSleep();
            tightened = true;
        }
        SDL_Delay(delay);
    }
}

int entry_Main(const CommandLine& line, const RunSetup& setup)
{
    heap_Configure();
    // Line by line even into a pipe or a file, so that a launcher's log shows the program as
    // it runs and an abort loses nothing already printed; standard error stays unbuffered.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    commandline_Apply(line);
    entry_InstallSignalHandler();
    const bool headless = setup.replay != nullptr && setup.headless;
    if (headless)
    {
        // No display and no sound device: SDL's dummy drivers give the video mode that the
        // screens lay themselves out in, and GL calls go nowhere without a context.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // The first frame's pictures decode on a worker, and another loads the GL driver (the
    // largest part of opening the first video mode), while SDL connects to the display.
    std::thread driver;
    if (!headless)
    {
        Resources::DecodeAhead(setup.screens.firstImages);
        driver = std::thread(window_PreloadGlDriver);
    }
    StartSdl();

    sSystem = new System();
    sSystem->mRecorder = setup.recorder;
    sSystem->mScreenMakers = setup.screens;
    if (setup.hooks != nullptr && !setup.hooks->Started(sSystem))
        exit(1);
    Size size = Size::Make(1280, 768);
    if (headless)
    {
        if (SDL_SetVideoMode(size.width, size.height, 32, SDL_SWSURFACE) == nullptr)
        {
            fprintf(stderr, "Failed to set video mode: %dx%d at %dbpp\n", size.width, size.height,
                    32);
            exit(1);
        }
    }
    else
    {
        sWindow = window_FromOptions("Vaultkeep", size);
        sWindow->Initialize();
        size = sWindow->GetSize();
        driver.join();
    }
    sSystem->SurfaceCreated();
    sSystem->SurfaceChanged(size.width, size.height);
    sSystem->ChangeState(sSystem->mIntroState);

    int frame = 0;
    while (mRunning)
    {
        if (setup.replay != nullptr && frame >= static_cast<int>(setup.replay->frames.size()))
            break;
        if (!headless)
            frameratelimiter_start();
        if (setup.replay != nullptr)
        {
            // The recorded input takes the devices' place; the window only still closes.
            if (!headless)
                window_PumpReplayEvents(sSystem, sWindow);
            const ReplayFrame& recorded = setup.replay->frames[frame];
            replay_Feed(sSystem, recorded);
            if (!headless)
                glEnable(GL_MULTISAMPLE);
            sSystem->Advance(recorded.step);
        }
        else
        {
            window_PumpEvents(sSystem, sWindow);
            glEnable(GL_MULTISAMPLE);
            sSystem->Update();
        }
        frame++;
        if (setup.hooks != nullptr)
            setup.hooks->FrameDone(sSystem, frame);
        if (headless)
            continue;
        sSystem->DrawFrame();
        glDisable(GL_MULTISAMPLE);
        CheckGlErrorAndSwap();
        if (frame == 1)
            Resources::DropDecodedAhead();
        frameratelimiter_stop();
        frameratelimiter_limit_rate();
    }
    Resources::DropDecodedAhead();
    if (setup.hooks != nullptr)
        setup.hooks->Finished(sSystem, frame);
    if (setup.recorder != nullptr)
        setup.recorder->Close();

    window_SaveToOptions(sWindow);
    delete sWindow;
    sWindow = nullptr;
    delete sSystem;
    sSystem = nullptr;
    SDL_Quit();
    free(mFilesDirOverride);
    mFilesDirOverride = nullptr;
    free(mServerAddressOverride);
    mServerAddressOverride = nullptr;
    return 0;
}
