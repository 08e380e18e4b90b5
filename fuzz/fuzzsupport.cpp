// The fuzzers' private per-user folder and the hook that lets designed assertion reports end an
// input without ending the fuzzer.
#include "fuzzsupport.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/platform.h"

// Provided by the sanitizer runtime: adds a one-line summary to the fuzzer's crash report.
extern "C" void __sanitizer_report_error_summary(const char* summary);

// The linker routes every call of Platform::ReportFailure in a fuzzer binary to the __wrap_
// symbol below, and the __real_ symbol names the original.
extern "C" [[noreturn]] void __real__ZN8Platform13ReportFailureEPKcS1_iS1_(const char* expression,
                                                                           const char* file,
                                                                           int line,
                                                                           const char* function);

namespace
{
std::string sFolder;
// While RunExpecting runs a body: where a designed report returns to, and the list.
jmp_buf* sReturnPoint = nullptr;
const std::vector<fuzz::DesignedFailure>* sDesigned = nullptr;

bool IsDesigned(const char* expression, const char* file, const char* function)
{
    if (sDesigned == nullptr)
        return false;
    for (const fuzz::DesignedFailure& d : *sDesigned)
    {
        if (strcmp(d.expression, expression) == 0 && strcmp(d.file, file) == 0 &&
            strcmp(d.function, function) == 0)
            return true;
    }
    return false;
}
} // namespace

extern "C" [[noreturn]] void __wrap__ZN8Platform13ReportFailureEPKcS1_iS1_(const char* expression,
                                                                           const char* file,
                                                                           int line,
                                                                           const char* function)
{
    if (sReturnPoint != nullptr && IsDesigned(expression, file, function))
    {
        // The same report the program prints before it ends; the quit request it makes is
        // undone, because the fuzzer goes on with the next input.
        Platform::LogError("\nAssertion '%s' failed at %s:%d in %s", expression, file, line,
                           function);
        longjmp(*sReturnPoint, 1);
    }
    char summary[512];
    snprintf(summary, sizeof summary, "unexpected assertion report '%s' at %s:%d in %s", expression,
             file, line, function);
    __sanitizer_report_error_summary(summary);
    __real__ZN8Platform13ReportFailureEPKcS1_iS1_(expression, file, line, function);
}

namespace fuzz
{
void Initialize()
{
    if (!sFolder.empty())
        return;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vkfuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
    {
        perror("mkdtemp");
        abort();
    }
    sFolder = pattern;
    free(mFilesDirOverride);
    mFilesDirOverride = strdup(sFolder.c_str());
    setenv("SDL_AUDIODRIVER", "vkfuzz-none", 1);
    // The folder goes when the fuzzer ends normally; a crashed run leaves it for inspection.
    atexit(
        []
        {
            std::string command = "rm -rf '" + sFolder + "'";
            if (system(command.c_str()) != 0)
                fprintf(stderr, "could not remove %s\n", sFolder.c_str());
        });
}

const std::string& Folder()
{
    return sFolder;
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::string path = sFolder + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && fwrite(data, 1, size, file) != size))
    {
        perror(path.c_str());
        abort();
    }
    fclose(file);
}

bool RunExpecting(const std::vector<DesignedFailure>& designed, const std::function<void()>& body)
{
    jmp_buf returnPoint;
    sDesigned = &designed;
    sReturnPoint = &returnPoint;
    volatile bool finished = false;
    if (setjmp(returnPoint) == 0)
    {
        body();
        finished = true;
    }
    sReturnPoint = nullptr;
    sDesigned = nullptr;
    mRunning = true;
    return finished;
}

uint64_t Hash(const uint8_t* data, size_t size)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; i++)
    {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}
} // namespace fuzz
