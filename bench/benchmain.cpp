// The benchmark program's entry: Google Benchmark's runner with the game's own standard output
// (level pictures, unit log lines) sent to /dev/null, and the instruction-count mode.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/heap.h"
#include "benchsupport.h"

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VK_HAVE_CALLGRIND 1
#endif
#endif

namespace vkbench
{
namespace
{
std::map<std::string, CountWorkload>& Workloads()
{
    static std::map<std::string, CountWorkload> workloads; // by name, functions not owned
    return workloads;
}
bool sCounting = false;
} // namespace

bool RegisterCount(const char* name, CountWorkload workload)
{
    Workloads()[name] = workload;
    return true;
}

void CountBegin()
{
    if (sCounting)
    {
        fprintf(stderr, "vk_bench: CountBegin twice\n");
        exit(1);
    }
    sCounting = true;
#ifdef VK_HAVE_CALLGRIND
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

void CountEnd(long operations)
{
#ifdef VK_HAVE_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_STOP_INSTRUMENTATION;
#endif
    sCounting = false;
    fprintf(stderr, "operations: %ld\n", operations);
}
} // namespace vkbench

namespace
{
// Runs one workload; scripts/bench.sh starts this under valgrind --tool=callgrind with
// instrumentation and collection off at start, and divides the collected instructions by the
// operations printed.
int RunCount(const char* name)
{
    auto found = vkbench::Workloads().find(name);
    if (found == vkbench::Workloads().end())
    {
        fprintf(stderr, "vk_bench: no workload '%s'; there are:\n", name);
        for (const auto& entry : vkbench::Workloads())
            fprintf(stderr, "  %s\n", entry.first.c_str());
        return 1;
    }
    found->second();
    vkbench::Shutdown();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Without a sound card the mixer would fail and fall back to silence anyway; the dummy
    // driver keeps the sound calls on their normal path.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // The program's heap settings, unless "--vk_default_heap" asks for the C library's own
    // (to show what the settings change).
    bool defaultHeap = false;
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--vk_default_heap") == 0)
        {
            defaultHeap = true;
            for (int j = i; j < argc; j++)
                argv[j] = argv[j + 1];
            argc--;
            break;
        }
    if (!defaultHeap)
        heap_Configure();

    // The game writes its level pictures and log lines to standard output: send them to
    // /dev/null and keep the real standard output for the reports.
    fflush(stdout);
    int reportFd = dup(STDOUT_FILENO);
    if (reportFd < 0 || freopen("/dev/null", "w", stdout) == nullptr)
    {
        perror("vk_bench: redirecting standard output");
        return 1;
    }
    __gnu_cxx::stdio_filebuf<char> reportBuffer(reportFd, std::ios::out);
    std::ostream report(&reportBuffer);

    for (int i = 1; i < argc; i++)
    {
        if (strncmp(argv[i], "--vk_count=", 11) == 0)
            return RunCount(argv[i] + 11);
        if (strncmp(argv[i], "--vk_dump_scene=", 16) == 0)
        {
            std::string sceneAndFile = argv[i] + 16;
            size_t comma = sceneAndFile.find(',');
            if (comma == std::string::npos)
            {
                fprintf(stderr, "vk_bench: --vk_dump_scene=title,FILE or UNITS,FILE\n");
                return 1;
            }
            bool written = vkbench::DumpScene(sceneAndFile.substr(0, comma).c_str(),
                                              sceneAndFile.substr(comma + 1).c_str());
            vkbench::Shutdown();
            return written ? 0 : 1;
        }
        if (strncmp(argv[i], "--vk_trace=", 11) == 0)
        {
            bool written = vkbench::WriteTrace(argv[i] + 11);
            vkbench::Shutdown();
            return written ? 0 : 1;
        }
    }
    if (argc > 1 && strcmp(argv[1], "--vk_list_counts") == 0)
    {
        for (const auto& entry : vkbench::Workloads())
            report << entry.first << "\n";
        return 0;
    }

    std::string format = "console";
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], "--benchmark_format=", 19) == 0)
            format = argv[i] + 19;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::unique_ptr<benchmark::BenchmarkReporter> reporter;
    if (format == "json")
        reporter.reset(new benchmark::JSONReporter());
    else
        reporter.reset(new benchmark::ConsoleReporter(
            isatty(reportFd) ? benchmark::ConsoleReporter::OO_ColorTabular
                             : benchmark::ConsoleReporter::OO_Tabular));
    reporter->SetOutputStream(&report);
    reporter->SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(reporter.get());
    benchmark::Shutdown();
    report.flush();
    vkbench::Shutdown();
    return 0;
}
