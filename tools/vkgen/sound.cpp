// Synthesizes the two sound effects and writes WAV files. Every sound starts and ends at
// silence, so that playing it never clicks.
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "detmath.h"

namespace sound
{
namespace
{
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// Scales the samples so that the loudest one reaches peak.
void Normalize(Samples& s, float peak)
{
    float m = 0.0f;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    if (m > 0.0f)
        for (float& v : s)
            v *= peak / m;
}

// Short linear ramps at both ends.
void Edges(Samples& s, int in, int out)
{
    int n = static_cast<int>(s.size());
    for (int i = 0; i < in && i < n; ++i)
        s[i] *= static_cast<float>(i) / in;
    for (int i = 0; i < out && i < n; ++i)
        s[n - 1 - i] *= static_cast<float>(i) / out;
}
} // namespace

float Noise::Next()
{
    mState = mState * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(mState)) * (1.0f / 2147483648.0f);
}

float OnePole(double hz)
{
    return static_cast<float>(1.0 - det::Exp(-2.0 * det::kPi * hz / kRate));
}

bool WriteWav(const std::string& path, const Samples& samples, int channels)
{
    std::vector<uint8_t> out;
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, static_cast<uint32_t>(channels));
    Put32(out, kRate);
    Put32(out, static_cast<uint32_t>(kRate * channels * 2));
    Put16(out, static_cast<uint32_t>(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (float v : samples)
    {
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        Put16(out, static_cast<uint32_t>(static_cast<int16_t>(q)) & 0xffff);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}

Samples Shot()
{
    const int n = kRate * 30 / 100;
    Samples s(n);
    Noise noise(1234u);
    LowPass body, tail, crackHp;
    double thumpPhase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        float w = noise.Next();
        // Crack: the first 4 ms of high-passed noise.
        float hp = w - crackHp.Run(w, OnePole(3000.0));
        float crack = t < 0.004 ? hp * static_cast<float>(1.0 - t / 0.004) : 0.0f;
        // Burst: low-passed noise whose cutoff falls from 6 kHz to 600 Hz.
        double cutoff = 600.0 + 5400.0 * det::Exp(-t / 0.03);
        float burst = body.Run(w, OnePole(cutoff)) * static_cast<float>(det::Exp(-t / 0.045));
        // Thump: a sine gliding down from 140 to 50 Hz.
        double f = 50.0 + 90.0 * det::Exp(-t / 0.03);
        thumpPhase += 2.0 * det::kPi * f / kRate;
        float thump = static_cast<float>(det::Sin(thumpPhase) * det::Exp(-t / 0.06));
        // Tail: dark noise that rings a little longer, like the room answering.
        float room = tail.Run(w, OnePole(900.0)) * static_cast<float>(det::Exp(-t / 0.11));
        float attack = static_cast<float>(std::min(1.0, t / 0.0015));
        s[i] = attack * (0.9f * crack + 1.6f * burst + 0.9f * thump + 0.8f * room);
    }
    Normalize(s, 0.7f);
    Edges(s, 8, kRate / 50);
    return s;
}

Samples Door()
{
    const int n = kRate * 60 / 100;
    Samples s(n);
    Noise noise(4321u);
    LowPass hissLo, hissHi, whineLp, clunkLp;
    double whinePhase = 0.0, clunkPhase = 0.0;
    const double clunkAt = 0.36;
    for (int i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        float w = noise.Next();
        // Hiss: band-passed noise, fast in and fading over the slide.
        float band = hissLo.Run(w, OnePole(5000.0));
        band -= hissHi.Run(band, OnePole(1200.0));
        double hissEnv = std::min(1.0, t / 0.02) * det::Exp(-t / 0.18);
        // Whine: a soft square wave rising from 180 to 300 Hz while the leaves move.
        double f = 180.0 + 120.0 * std::min(1.0, t / clunkAt);
        whinePhase += f / kRate;
        whinePhase -= std::floor(whinePhase);
        float square = whinePhase < 0.5 ? 1.0f : -1.0f;
        float whine = whineLp.Run(square, OnePole(900.0));
        double whineEnv = t < clunkAt ? std::min(1.0, t / 0.05) * (0.6 + 0.4 * t / clunkAt)
                                      : det::Exp(-(t - clunkAt) / 0.02);
        // Clunk: the leaves reach their stops.
        float clunk = 0.0f;
        if (t >= clunkAt)
        {
            double u = t - clunkAt;
            clunkPhase += 2.0 * det::kPi * (70.0 + 60.0 * det::Exp(-u / 0.02)) / kRate;
            clunk = static_cast<float>(det::Sin(clunkPhase) * det::Exp(-u / 0.07)) +
                    clunkLp.Run(w, OnePole(2500.0)) * static_cast<float>(det::Exp(-u / 0.012));
        }
        s[i] = static_cast<float>(1.1 * band * hissEnv + 0.35 * whine * whineEnv) + 0.9f * clunk;
    }
    Normalize(s, 0.6f);
    Edges(s, 16, kRate / 20);
    return s;
}
} // namespace sound
