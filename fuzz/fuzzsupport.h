// What every fuzzer shares: a private per-user folder for the input files, and the designed
// assertion reports that count as the expected end of an input rather than as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz
{
// One assertion report that the program makes on purpose for bad data: the expression text,
// the source file as the report names it ("src/bmfont") and the function.
struct DesignedFailure
{
    const char* expression;
    const char* file;
    const char* function;
};

// Called once from LLVMFuzzerInitialize: makes a fresh private folder and points the per-user
// folder ("-c") at it, so that every data file is looked up there first and then under
// "assets/", as in the real program. Also chooses an audio driver that does not exist, so the
// sound system takes its silent fallback instead of starting a mixing thread.
void Initialize();
// The private folder made by Initialize.
const std::string& Folder();
// Writes the bytes as a file of that name into the private folder, replacing an earlier one.
void WriteFile(const std::string& name, const uint8_t* data, size_t size);

// Runs the body. Returns true when it returns normally, false when it ends with one of the
// listed reports (the report is still logged, as the real program logs it before aborting).
// Any other report goes to the real Platform::ReportFailure and aborts, which the fuzzer
// records as a finding. Locals of the frames that a designed report leaves are not destroyed,
// so the bodies keep such state outside the frames they run (the checked code keeps none).
bool RunExpecting(const std::vector<DesignedFailure>& designed, const std::function<void()>& body);

// A small deterministic generator for the commands a fuzzer derives from its input, so that
// an input replays the same way in any run.
class Lcg
{
public:
    explicit Lcg(uint64_t seed) : mState(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    // A number from 0 to bound - 1 (bound > 0).
    uint32_t Next(uint32_t bound)
    {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(mState >> 33) % bound;
    }

private:
    uint64_t mState;
};

// FNV-1a of the bytes: the seed of an input's command generator.
uint64_t Hash(const uint8_t* data, size_t size);
} // namespace fuzz
