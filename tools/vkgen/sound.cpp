// Synthesizes the sound effects and writes WAV files. Every sound starts and ends at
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

// Soft saturation: brings the loudest moments down toward the body of the sound, so that a
// transient sound reaches the same peak with more weight. The result peaks at 1.
void Saturate(Samples& s, float drive)
{
    Normalize(s, 1.0f);
    float top = static_cast<float>(det::Tanh(drive));
    for (float& v : s)
        v = static_cast<float>(det::Tanh(drive * v)) / top;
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

int Frames(double seconds)
{
    return static_cast<int>(seconds * kRate);
}

// A decaying sine that starts at time `at`, added into s: frequency hz, amplitude a, decay
// time constant tau, with a 2 ms attack so that its start does not click.
void AddPartial(Samples& s, double at, double hz, double a, double tau)
{
    int start = Frames(at);
    for (int i = start; i < static_cast<int>(s.size()); ++i)
    {
        double t = static_cast<double>(i - start) / kRate;
        double env = std::min(1.0, t / 0.002) * det::Exp(-t / tau);
        if (env < 1e-5 && t > 0.01)
            break;
        s[i] += static_cast<float>(a * env * det::Sin(2.0 * det::kPi * hz * t));
    }
}

// A soft tone (a sine with a little of its octave and twelfth) from `at` for `length`
// seconds, with short attack and release, added into s.
void AddNote(Samples& s, double at, double length, double hz, double a)
{
    int start = Frames(at), count = Frames(length);
    for (int j = 0; j < count && start + j < static_cast<int>(s.size()); ++j)
    {
        double t = static_cast<double>(j) / kRate;
        double env = std::min(1.0, t / 0.008) * std::min(1.0, (length - t) / 0.06) *
                     (0.75 + 0.25 * det::Exp(-t / 0.08));
        double w = 2.0 * det::kPi * hz * t;
        double v = det::Sin(w) + 0.3 * det::Sin(2.0 * w) + 0.12 * det::Sin(3.0 * w);
        s[start + j] += static_cast<float>(a * env * v);
    }
}

// Noise through a low-pass, shaped by an exponential decay from `at`, added into s.
void AddNoise(Samples& s, uint32_t seed, double at, double hz, double a, double tau)
{
    Noise noise(seed);
    LowPass lp;
    int start = Frames(at);
    float k = OnePole(hz);
    for (int i = start; i < static_cast<int>(s.size()); ++i)
    {
        double t = static_cast<double>(i - start) / kRate;
        double env = std::min(1.0, t / 0.001) * det::Exp(-t / tau);
        s[i] += static_cast<float>(a * env) * lp.Run(noise.Next(), k);
    }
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
    Saturate(s, 2.5f);
    Normalize(s, kShotPeak);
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
    Normalize(s, kDoorPeak);
    Edges(s, 16, kRate / 20);
    return s;
}

Samples IntruderIn()
{
    Samples s(Frames(0.4));
    // The latch: a bright metallic snap of two high partials and a click of noise.
    AddPartial(s, 0.0, 2350.0, 0.5, 0.012);
    AddPartial(s, 0.0, 3710.0, 0.3, 0.008);
    AddNoise(s, 77u, 0.0, 6000.0, 0.8, 0.004);
    // The seal gives: dark noise swelling and fading, under a low pulse.
    Noise noise(78u);
    LowPass lp;
    double phase = 0.0;
    for (int i = Frames(0.03); i < static_cast<int>(s.size()); ++i)
    {
        double t = static_cast<double>(i) / kRate - 0.03;
        double env = std::min(1.0, t / 0.06) * det::Exp(-t / 0.09);
        phase += 2.0 * det::kPi * (95.0 - 40.0 * std::min(1.0, t / 0.3)) / kRate;
        s[i] += static_cast<float>(
            env * (1.3 * lp.Run(noise.Next(), OnePole(700.0)) + 0.6 * det::Sin(phase)));
    }
    Normalize(s, kEventPeak);
    Edges(s, 8, kRate / 40);
    return s;
}

Samples UnitHit()
{
    Samples s(Frames(0.15));
    // The thud: a low sine dropping fast, with a muffled noise body.
    double phase = 0.0;
    for (int i = 0; i < static_cast<int>(s.size()); ++i)
    {
        double t = static_cast<double>(i) / kRate;
        phase += 2.0 * det::kPi * (90.0 + 140.0 * det::Exp(-t / 0.012)) / kRate;
        s[i] +=
            static_cast<float>(std::min(1.0, t / 0.001) * det::Exp(-t / 0.035) * det::Sin(phase));
    }
    AddNoise(s, 91u, 0.0, 1400.0, 1.4, 0.025);
    // The tick of the impact.
    AddPartial(s, 0.0, 1900.0, 0.25, 0.006);
    Saturate(s, 2.0f);
    Normalize(s, kEventPeak);
    Edges(s, 8, kRate / 50);
    return s;
}

Samples UnitDown()
{
    Samples s(Frames(0.55));
    // The body meets the floor twice, the second softer.
    const double hits[] = {0.0, 0.13};
    const double gains[] = {1.0, 0.55};
    for (int h = 0; h < 2; ++h)
    {
        double phase = 0.0;
        for (int i = Frames(hits[h]); i < static_cast<int>(s.size()); ++i)
        {
            double t = static_cast<double>(i) / kRate - hits[h];
            phase += 2.0 * det::kPi * (55.0 + 80.0 * det::Exp(-t / 0.03)) / kRate;
            s[i] += static_cast<float>(gains[h] * std::min(1.0, t / 0.002) * det::Exp(-t / 0.09) *
                                       det::Sin(phase));
        }
        AddNoise(s, 101u + h, hits[h], 900.0, 1.2 * gains[h], 0.04);
    }
    // Loose gear rattling after the fall: short bright ticks.
    const double ticks[] = {0.05, 0.09, 0.17, 0.21, 0.28};
    for (int k = 0; k < 5; ++k)
        AddPartial(s, ticks[k], 2600.0 + 310.0 * k, 0.12, 0.01);
    Saturate(s, 2.0f);
    Normalize(s, kEventPeak);
    Edges(s, 8, kRate / 20);
    return s;
}

Samples DoorBroken()
{
    Samples s(Frames(0.75));
    // The crash: a wide noise burst, then a darker one as the leaf gives.
    AddNoise(s, 131u, 0.0, 5000.0, 1.0, 0.05);
    AddNoise(s, 132u, 0.02, 1200.0, 1.3, 0.12);
    // The frame clangs: inharmonic partials of a struck plate, ringing at different lengths.
    const double hz[] = {347.0, 562.0, 853.0, 1187.0, 1642.0};
    const double tau[] = {0.32, 0.24, 0.18, 0.12, 0.08};
    for (int k = 0; k < 5; ++k)
        AddPartial(s, 0.005, hz[k], 0.35 / (1 + 0.3 * k), tau[k]);
    // A low boom under it.
    AddPartial(s, 0.0, 62.0, 0.9, 0.12);
    Saturate(s, 1.5f);
    Normalize(s, kEventPeak);
    Edges(s, 8, kRate / 10);
    return s;
}

Samples DoorFixed()
{
    Samples s(Frames(0.5));
    // The ratchet: two crisp clicks.
    for (int k = 0; k < 2; ++k)
    {
        double at = 0.07 * k;
        AddNoise(s, 151u + k, at, 7000.0, 0.9, 0.003);
        AddPartial(s, at, 3100.0, 0.3, 0.006);
    }
    // The lock reports ready: a rising fourth.
    AddNote(s, 0.17, 0.12, 880.0, 0.35);
    AddNote(s, 0.28, 0.22, 1174.66, 0.35);
    Normalize(s, kEventPeak);
    Edges(s, 8, kRate / 40);
    return s;
}

Samples LevelWon()
{
    Samples s(Frames(1.3));
    // C major rising, then the chord held.
    const double notes[] = {523.25, 659.26, 783.99, 1046.5};
    for (int k = 0; k < 4; ++k)
        AddNote(s, 0.12 * k, k < 3 ? 0.16 : 0.85, notes[k], 0.3);
    AddNote(s, 0.36, 0.85, 659.26, 0.15);
    AddNote(s, 0.36, 0.85, 783.99, 0.15);
    AddNote(s, 0.36, 0.85, 261.63, 0.22);
    Normalize(s, kJinglePeak);
    Edges(s, 8, kRate / 10);
    return s;
}

Samples LevelLost()
{
    Samples s(Frames(1.5));
    // G, E flat, C falling, the last one long, over a low C drone that fades in.
    const double notes[] = {392.0, 311.13, 261.63};
    const double at[] = {0.0, 0.22, 0.44};
    const double len[] = {0.24, 0.24, 1.0};
    for (int k = 0; k < 3; ++k)
        AddNote(s, at[k], len[k], notes[k], 0.32);
    for (int i = 0; i < static_cast<int>(s.size()); ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double env = std::min(1.0, t / 0.3) * std::min(1.0, (1.5 - t) / 0.5);
        double w = 2.0 * det::kPi * 65.41 * t;
        s[i] += static_cast<float>(0.25 * env * (det::Sin(w) + 0.4 * det::Sin(2.0 * w)));
    }
    Normalize(s, kJinglePeak);
    Edges(s, 8, kRate / 10);
    return s;
}

const Effect kEffects[] = {
    {"shoot2.wav", Shot},         {"door.wav", Door},     {"intruder.wav", IntruderIn},
    {"hit.wav", UnitHit},         {"down.wav", UnitDown}, {"doorbroken.wav", DoorBroken},
    {"doorfixed.wav", DoorFixed}, {"won.wav", LevelWon},  {"lost.wav", LevelLost},
};
const int kEffectCount = static_cast<int>(sizeof(kEffects) / sizeof(kEffects[0]));
} // namespace sound
