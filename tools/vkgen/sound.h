// The sound effects "shoot2.wav" and "door.wav", and the synthesis helpers the music shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sound
{
constexpr int kRate = 44100;

// Samples in -1..1, one channel or interleaved left/right.
using Samples = std::vector<float>;

// Writes 16-bit PCM WAV (channels 1 or 2) at kRate; false on failure.
bool WriteWav(const std::string& path, const Samples& samples, int channels);

// White noise from a fixed seed, in -1..1.
class Noise
{
public:
    explicit Noise(uint32_t seed) : mState(seed) {}
    float Next();

private:
    uint32_t mState;
};

// One-pole low-pass filter; cutoff given as a 0..1 coefficient per sample.
struct LowPass
{
    float y = 0.0f;
    float Run(float x, float k)
    {
        y += (x - y) * k;
        return y;
    }
};

// The coefficient of a one-pole low-pass with the given cutoff in Hz.
float OnePole(double hz);

// A short gun shot: a crack, a noise burst that darkens as it fades, a low thump and a tail;
// about 0.3 s, mono.
Samples Shot();
// A sliding door opening: a pneumatic hiss, a motor whine rising in pitch and a soft clunk as
// the leaves reach their stops; about 0.6 s, mono.
Samples Door();
} // namespace sound
