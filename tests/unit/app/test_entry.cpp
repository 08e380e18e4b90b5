// Process entry: the frame-rate limiter, the floating-point signal handler, the display check
// and the OpenGL error names.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <vector>

#include "app/entry.h"
#include "core/platform.h"

TEST(FrameRateLimiter, DelayPadsTheFrameToSixteenMilliseconds)
{
    // The delay is 16 less the time passed, and 0 from 16 on: 100 to 103 leaves 13, 100 to 150
    // leaves 0. The difference has to be taken in unsigned 32-bit arithmetic, where 3 - 0xFFFFFFFE
    // is 5 and leaves 11; a plain "stop < start" test would get the wrapped row wrong.
    struct Case
    {
        uint32_t start, stop, delay;
    } cases[] = {
        {100, 103, 13}, {100, 100, 16},       {100, 115, 1}, {100, 116, 0},
        {100, 150, 0},  {0xFFFFFFFEu, 3, 11}, // the counter wrapped: 5 ms really passed
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameratelimiter_DelayFor(c.start, c.stop), c.delay)
            << c.start << " -> " << c.stop;
}

TEST(FrameRateLimiterDeathTest, SyncVariableTurnsTheLimiterOff)
{
    // Each case runs in a child process: once off, nothing turns the limiter on again.
    struct Case
    {
        // Null stands for an unset variable. Only unset and "0" keep the limiter on; an empty
        // value turns it off like "1" or "yes".
        const char* value;
        bool enabled;
    } cases[] = {{nullptr, true}, {"0", true}, {"1", false}, {"", false}, {"yes", false}};
    for (const Case& c : cases)
    {
        // The second start sees "0", which alone would leave the limiter on, so the rows with
        // false also prove that switching off is final. The child can hand back its finding only
        // as an exit status: 0 for enabled, 3 for disabled.
        EXPECT_EXIT(
            {
                if (c.value == nullptr)
                    unsetenv("__GL_SYNC_TO_VBLANK");
                else
                    setenv("__GL_SYNC_TO_VBLANK", c.value, 1);
                frameratelimiter_start();
                setenv("__GL_SYNC_TO_VBLANK", "0", 1);
                frameratelimiter_start();
                exit(frameratelimiter_Enabled() ? 0 : 3);
            },
            ::testing::ExitedWithCode(c.enabled ? 0 : 3), "")
            << (c.value ? c.value : "(unset)");
    }
}

TEST(FrameRateLimiterDeathTest, SleepsWithoutTimerSlackOnlyWhenItSleeps)
{
    // In a child process each: the slack belongs to the thread and stays once set.
    struct Case
    {
        // "0" keeps the limiter on, so it sleeps; "1" turns it off, so the slack must stay as it
        // was.
        const char* sync;
        bool tight;
    } cases[] = {{"0", true}, {"1", false}};
    for (const Case& c : cases)
    {
        // PR_GET_TIMERSLACK returns the thread's slack in nanoseconds. It must be above 1
        // beforehand, or a change to 1 could not be seen. Start and stop follow each other at
        // once, so nearly the whole 16 ms remain and the limiter has to sleep if it is on.
        EXPECT_EXIT(
            {
                setenv("__GL_SYNC_TO_VBLANK", c.sync, 1);
                long before = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
                frameratelimiter_start();
                frameratelimiter_stop();
                frameratelimiter_limit_rate(); // a frame of no time: sleeps unless off
                long after = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
                exit(before > 1 && after == (c.tight ? 1 : before) ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "")
            << c.sync;
    }
}

TEST(SignalHandler, ReasonLines)
{
    struct Case
    {
        // The si_code that comes with SIGFPE. 0 and 99 match none of the named reasons and must
        // get the fallback line.
        int code;
        const char* line;
    } cases[] = {
        {FPE_INTDIV, "Integer divide by zero\n"},
        {FPE_INTOVF, "Integer overflow\n"},
        {FPE_FLTDIV, "Floating-point divide by zero\n"},
        {FPE_FLTOVF, "Floating-point overflow\n"},
        {FPE_FLTUND, "Floating point underflow\n"},
        {FPE_FLTRES, "Floating-point inexact result\n"},
        {FPE_FLTINV, "Invalid floatin-point operation\n"},
        {FPE_FLTSUB, "Subscript out of range\n"},
        {0, "Unknown type of floating point exception\n"},
        {99, "Unknown type of floating point exception\n"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(entry_FpeReason(c.code), c.line) << c.code;
}

namespace
{
// The sanitizer would report the division itself; the test wants the hardware trap.
__attribute__((no_sanitize("undefined"), noinline)) int Divide(volatile int a, volatile int b)
{
    // The volatile operands keep the compiler from working out the quotient beforehand, and
    // noinline keeps the division in a function of its own, where the attribute switches the
    // sanitizer off.
    return a / b;
}
} // namespace

TEST(SignalHandlerDeathTest, IntegerDivisionByZeroIsReportedAndAborts)
{
    // The handler must be installed before the division, inside the child. Signal 8 is SIGFPE,
    // while the process must die of SIGABRT, which shows that the handler ran and aborted. The
    // anchors ^ and $ allow no other output on standard error.
    EXPECT_EXIT(
        {
            entry_InstallSignalHandler();
            volatile int zero = 0;
            volatile int result = Divide(1, zero);
            (void)result;
        },
        ::testing::KilledBySignal(SIGABRT),
        "^Signal: 8 caught, aborting!\nInteger divide by zero\n$");
}

TEST(GlErrors, Names)
{
    // The named codes run without a gap from 0x500 to 0x505; 0x506 tests the first value past
    // them.
    struct Case
    {
        unsigned int error;
        const char* name;
    } cases[] = {{0x500, "GL_INVALID_ENUM"},
                 {0x501, "GL_INVALID_VALUE"},
                 {0x502, "GL_INVALID_OPERATION"},
                 {0x503, "GL_STACK_OVERFLOW"},
                 {0x504, "GL_STACK_UNDERFLOW"},
                 {0x505, "GL_OUT_OF_MEMORY"},
                 {0x506, "Unknown"},
                 {0x1234, "Unknown"}};
    for (const Case& c : cases)
        EXPECT_STREQ(entry_GlErrorName(c.error), c.name);
}

TEST(DisplayCheck, OnlyNoDisplayAndNoDriverCountAsMissing)
{
    // The display counts as missing only if DISPLAY is unset or empty and SDL_VIDEODRIVER is
    // unset. An empty driver variable still counts as set, unlike an empty DISPLAY.
    struct Case
    {
        const char* display; // null: unset
        const char* driver;  // null: unset
        bool missing;
    } cases[] = {
        {nullptr, nullptr, true},  {"", nullptr, true},  {":0", nullptr, false},
        {nullptr, "dummy", false}, {nullptr, "", false}, {"", "x11", false},
        {":5", "dummy", false},
    };
    // The values are copied into strings before the loop, because setenv and unsetenv may
    // invalidate what getenv returned.
    const char* oldDisplay = getenv("DISPLAY");
    const char* oldDriver = getenv("SDL_VIDEODRIVER");
    std::string savedDisplay = oldDisplay != nullptr ? oldDisplay : "";
    std::string savedDriver = oldDriver != nullptr ? oldDriver : "";
    // The saved strings are "" both for an unset and for an empty variable; these flags keep the
    // two apart for the restore.
    bool hadDisplay = oldDisplay != nullptr;
    bool hadDriver = oldDriver != nullptr;
    for (const Case& c : cases)
    {
        // Both variables are set or removed for every row, so that no row inherits a value from
        // the one before.
        for (auto [name, value] :
             {std::pair{"DISPLAY", c.display}, std::pair{"SDL_VIDEODRIVER", c.driver}})
        {
            if (value == nullptr)
                unsetenv(name);
            else
                setenv(name, value, 1);
        }
        EXPECT_EQ(entry_DisplayMissing(), c.missing)
            << (c.display ? c.display : "(unset)") << " / " << (c.driver ? c.driver : "(unset)");
    }
    // The environment belongs to the whole process, so later tests must find it as it was. The
    // checks above are EXPECTs, which do not leave the function early, so the restore is reached
    // even after a mismatch.
    if (hadDisplay)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (hadDriver)
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
