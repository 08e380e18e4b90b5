// Benchmarks of the whole program, started as a player starts it (with the frame limiter on):
// the time from launch to the first drawn frame, and the CPU time it burns per second of wall
// time while it sits on the title screen and while level 1 plays untouched; and the same
// start-up clock on the SFML yardstick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "benchsupport.h"

extern char** environ;

namespace
{
long long MonotonicNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Starts a program (argv[0] its path) with the probe preloaded and waits for it; the probe ends
// it and writes its figures as "name value" pairs. Returns false (with a message) when that
// fails.
bool RunProbedProgram(const std::vector<std::string>& command,
                      const std::map<std::string, std::string>& settings,
                      std::map<std::string, double>* figures, std::string* error)
{
    std::string out = vkbench::FolderPath() + "/probe.txt";
    remove(out.c_str());
    // The environment is built before the launch: the child only executes the program.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; e++)
    {
        std::string entry(*e);
        size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& s : settings)
        env[s.first] = s.second;
    env["LD_PRELOAD"] = VK_FRAMEPROBE;
    env["VK_PROBE_OUT"] = out;
    // The limiter stays on, as for a player.
    env.erase("__GL_SYNC_TO_VBLANK");
    std::vector<std::string> entries; // of "name=value", backing envp
    for (const auto& e : env)
        entries.push_back(e.first + "=" + e.second);
    std::vector<std::string> words = command; // backing argv
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);

    // The clock starts here; what follows up to the launch takes microseconds.
    entries.push_back("VK_PROBE_LAUNCH=" + std::to_string(MonotonicNs()));
    std::vector<char*> envp; // pointers into entries
    for (std::string& e : entries)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
    {
        *error = "cannot start " + command[0];
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !in.good())
    {
        *error = "the probed program did not report (exit status " +
                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return false;
    }
    std::string name;
    double value = 0;
    while (in >> name >> value)
        (*figures)[name] = value;
    return true;
}

// RunProbedProgram on the game, pointed at the benchmarks' per-user folder.
bool RunProbed(const std::map<std::string, std::string>& settings,
               std::map<std::string, double>* figures, std::string* error)
{
    return RunProbedProgram({VK_PROGRAM, "-c", vkbench::FolderPath()}, settings, figures, error);
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    vkbench::Env(); // the per-user folder the program is pointed at
    for (auto _ : state)
    {
        std::map<std::string, double> figures;
        std::string error;
        if (!RunProbed({{"VK_PROBE_MODE", "startup"}}, &figures, &error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(figures["first_frame_ns"] / 1e9);
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

#ifdef VK_SFML_STARTUP
// The same clock on the least SFML program that shows the game's font page: the yardstick the
// game's start-up is set against (scripts/bench-reference.sh prints the ratio).
void BM_SfmlStartupToFirstFrame(benchmark::State& state)
{
    vkbench::Env();
    for (auto _ : state)
    {
        std::map<std::string, double> figures;
        std::string error;
        if (!RunProbedProgram({VK_SFML_STARTUP, VK_STARTUP_PICTURE}, {{"VK_PROBE_MODE", "startup"}},
                              &figures, &error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(figures["first_frame_ns"] / 1e9);
    }
}
BENCHMARK(BM_SfmlStartupToFirstFrame)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
#endif

// The time column is the measurement window; the counters give the CPU use.
void BM_IdleCpu(benchmark::State& state, bool play)
{
    vkbench::Env();
    for (auto _ : state)
    {
        std::map<std::string, double> figures;
        std::string error;
        if (!RunProbed({{"VK_PROBE_MODE", "cpu"},
                        {"VK_PROBE_PLAY", play ? "1" : "0"},
                        {"VK_PROBE_SECONDS", "5"}},
                       &figures, &error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        double wall = figures["wall_ns"] / 1e9;
        state.SetIterationTime(wall);
        state.counters["cpu_ms_per_s"] = figures["cpu_ns"] / 1e6 / wall;
        state.counters["fps"] = figures["frames"] / wall;
        state.counters["longest_frame_ms"] = figures["longest_frame_ns"] / 1e6;
    }
}
BENCHMARK_CAPTURE(BM_IdleCpu, title, false)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleCpu, playing, true)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
