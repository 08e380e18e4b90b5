// The soft limiter of the final mix: instant attack, a tanh knee above the threshold and an
// exponential release, with unity gain below the threshold.
#include "audio/mixlimiter.h"

#include <cmath>
#include <cstdlib>

MixLimiter::MixLimiter(int sampleRate)
    : mEnvelope(0), mRelease(std::exp(-1.0 / (kReleaseSeconds * sampleRate)))
{
}

double MixLimiter::Knee(double level)
{
    if (level <= kThreshold)
        return level;
    // tanh has a slope of 1 at 0 and stays below 1: the curve leaves the straight line without
    // a corner and never reaches the ceiling.
    const double room = kCeiling - kThreshold;
    return kThreshold + room * std::tanh((level - kThreshold) / room);
}

double MixLimiter::GainFor(double envelope)
{
    if (envelope <= kThreshold)
        return 1.0;
    return Knee(envelope) / envelope;
}

void MixLimiter::Process(const int32_t* sums, int16_t* out, int frames, int channels)
{
    for (int frame = 0; frame < frames; frame++)
    {
        const int32_t* in = sums + frame * channels;
        int16_t* to = out + frame * channels;
        int32_t peak = 0;
        for (int c = 0; c < channels; c++)
        {
            int32_t level = std::abs(in[c]);
            if (level > peak)
                peak = level;
        }
        // Instant attack: a louder frame raises the envelope at once, so the gain is already
        // low enough for this very frame; otherwise it decays toward the frame's level.
        mEnvelope *= mRelease;
        // Below one step the envelope means nothing; leaving it to decay on would end in
        // denormal numbers, which are slow.
        if (mEnvelope < 1.0)
            mEnvelope = 0.0;
        if (peak > mEnvelope)
            mEnvelope = peak;
        if (mEnvelope <= kThreshold)
        {
            // Unity gain: the sums fit, since no channel exceeds the envelope.
            for (int c = 0; c < channels; c++)
                to[c] = static_cast<int16_t>(in[c]);
            continue;
        }
        double gain = GainFor(mEnvelope);
        for (int c = 0; c < channels; c++)
        {
            // |in| <= envelope, so |in * gain| <= Knee(envelope) < ceiling; the clamp only
            // guards against rounding where tanh has reached 1.
            double value = std::trunc(in[c] * gain);
            if (value > kCeiling)
                value = kCeiling;
            else if (value < -kCeiling)
                value = -kCeiling;
            to[c] = static_cast<int16_t>(value);
        }
    }
}
