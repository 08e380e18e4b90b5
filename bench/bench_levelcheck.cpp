// Benchmark of the level checker as a level maker runs it: `vaultkeep --check-level FILE` as a
// process of its own, on the shipped levels, on the busy window-sized level of the other
// benchmarks and on the checker's worst case, a window-sized level of doors with a unit, a
// secret and an entry door, from launch to exit (the picture, the rules and the idle squad's
// eight runs). The checker is meant to take at most 1 s on any level it accepts.
#include <benchmark/benchmark.h>

#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "benchsupport.h"
#include "levelfixture.h"

extern char** environ;

namespace
{
double MonotonicSeconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Runs the checker on the file with its output thrown away; returns its exit status, or -1.
int RunChecker(const std::string& file)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(VK_PROGRAM), const_cast<char*>("--check-level"),
                    const_cast<char*>(file.c_str()), nullptr};
    pid_t child = 0;
    int started = posix_spawn(&child, VK_PROGRAM, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 39 x 22 tiles of doors, but for a unit in a corner, a secret in the other, and an entry door
// with floor above it: 855 doors that every update ticks and every step of a walk asks.
std::string WriteDoorLevel()
{
    std::vector<std::string> rows(22, std::string(39, 'L'));
    rows[1][1] = '0';
    rows[20][37] = 'X';
    rows[19][1] = '.';
    rows[20][1] = 'E';
    std::string file = vkbench::FolderPath() + "/doors.png";
    return vktest::WriteLevelPng(file, rows) ? file : std::string();
}

void BM_CheckLevel(benchmark::State& state, std::string file)
{
    vkbench::Env(); // writes the busy level into the benchmarks' folder
    if (file == "doors")
        file = WriteDoorLevel();
    else if (file.empty())
        file = vkbench::FolderPath() + "/level" + std::to_string(vkbench::kBusyLevel) + ".png";
    for (auto _ : state)
    {
        double start = MonotonicSeconds();
        int status = RunChecker(file);
        state.SetIterationTime(MonotonicSeconds() - start);
        if (status != 0 && status != 1)
        {
            state.SkipWithError(
                ("the checker ended with status " + std::to_string(status)).c_str());
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_CheckLevel, level1, std::string("assets/level1.png"))
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckLevel, level2, std::string("assets/level2.png"))
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckLevel, busy, std::string())
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckLevel, doors, std::string("doors"))
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
} // namespace
