// The soft limiter of the final mix: keeps the sum of music and effects below full scale and
// leaves a mix that stays under its threshold exactly as it is.
#pragma once

#include <cstdint>

// A peak limiter with instant attack, a soft knee and an exponential release. One envelope
// follows the loudest channel of each frame, so all channels of a frame share one gain and
// the stereo picture holds. Below the threshold the gain is exactly 1: every sample passes
// unchanged. Above it the output approaches the ceiling without reaching it. It neither
// allocates nor locks, so the audio thread can run it; its only state is the envelope.
class MixLimiter
{
public:
    // The level (of 32768) up to which the mix passes unchanged. The shipped music alone
    // peaks at 0.86 of full scale, so it passes unchanged even at a music volume of 100.
    static constexpr int kThreshold = 28672;
    // The output stays at or below this, one step under the largest 16-bit value.
    static constexpr int kCeiling = 32766;
    // How fast the gain comes back after a peak: the envelope falls by e in this time.
    static constexpr double kReleaseSeconds = 0.1;

    // A limiter for frames at this rate, at rest (unity gain).
    explicit MixLimiter(int sampleRate = 44100);

    // Turns `frames` frames of `channels` interleaved sums (of any size) into 16-bit output;
    // the audio thread's post-mix step calls it once per buffer.
    void Process(const int32_t* sums, int16_t* out, int frames, int channels);

    // The gain that a frame at the current envelope gets: 1 at or below the threshold (for
    // tests).
    double GetGain() const { return GainFor(mEnvelope); }

    // The soft knee: the output level for an input level, equal to it up to the threshold and
    // rising toward the ceiling above it with a continuous slope.
    static double Knee(double level);

private:
    static double GainFor(double envelope);

    double mEnvelope; // the peak level being followed, in 16-bit steps
    double mRelease;  // what the envelope is multiplied by at each frame
};
