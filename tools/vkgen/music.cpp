// Synthesizes the two tunes of the music playlist: 32 bars each at 120 beats a minute on an
// eight-bar chord cycle, one in A minor (Am Am F G Am Am Dm E), one in D minor (Dm Dm Bb C Dm
// Dm Gm A), each built up from a pad and hats to bass, drums and an arpeggio, a lead melody, a
// breakdown and a return, and ending on a turnaround at full level that leads back into a
// first bar, so the playlist runs on without a silent gap. Notes are rendered one by one into
// stereo buses; the lead and pad feed a small reverb and the arpeggio a ping-pong echo.
#include "music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "detmath.h"

namespace music
{
namespace
{
using sound::kRate;
using sound::LowPass;
using sound::OnePole;

constexpr int kStep = 5512; // a sixteenth note, so a beat lasts 0.49995 s
constexpr int kBars = 32;
constexpr int kBarSamples = 16 * kStep;
constexpr int kTail = kRate * 2;
constexpr int kLoop = kBars * kBarSamples; // the track's length
constexpr int kTotal = kLoop + kTail;      // room for echo and reverb past the end

double Hz(int midi)
{
    return 440.0 * det::Pow(2.0, (midi - 69) / 12.0);
}

// A sine table read with linear interpolation; phase in turns.
class SineTable
{
public:
    SineTable()
    {
        for (int i = 0; i <= kSize; ++i)
            mTable[i] = static_cast<float>(det::Sin(2.0 * det::kPi * i / kSize));
    }
    float At(double phase) const
    {
        double p = (phase - std::floor(phase)) * kSize;
        int i = static_cast<int>(p);
        float f = static_cast<float>(p - i);
        return mTable[i] + (mTable[i + 1] - mTable[i]) * f;
    }

private:
    static constexpr int kSize = 4096;
    float mTable[kSize + 1];
};

const SineTable& Sine()
{
    static const SineTable table;
    return table;
}

struct Bus
{
    std::vector<float> l, r;
    Bus() : l(kTotal, 0.0f), r(kTotal, 0.0f) {}
    // Adds a sample at index i with a pan from -1 (left) to 1 (right).
    void Add(long i, float v, float pan)
    {
        if (i < 0 || i >= kTotal)
            return;
        l[i] += v * std::sqrt(0.5f * (1.0f - pan));
        r[i] += v * std::sqrt(0.5f * (1.0f + pan));
    }
};

struct Buses
{
    Bus dry, arp, send;
};

// Envelope with linear attack, full level for the note's length, then exponential release.
float Envelope(double t, double length, double attack, double release)
{
    if (t < attack)
        return static_cast<float>(t / attack);
    if (t < length)
        return 1.0f;
    return static_cast<float>(det::Exp(-(t - length) / release));
}

void Pad(Buses& b, long start, double length, int midi, float gain)
{
    const double release = 0.5;
    long n = static_cast<long>((length + release * 6) * kRate);
    double f = Hz(midi);
    double phases[2] = {0.0, 0.37};
    const double detune[2] = {0.9977, 1.0023};
    const float pans[2] = {-0.6f, 0.6f};
    LowPass lp[2];
    for (long i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        float env = Envelope(t, length, 0.35, release) * gain;
        for (int k = 0; k < 2; ++k)
        {
            phases[k] += f * detune[k] / kRate;
            phases[k] -= std::floor(phases[k]);
            float tri = 4.0f * std::fabs(static_cast<float>(phases[k]) - 0.5f) - 1.0f;
            float v = lp[k].Run(tri, 0.25f) * env;
            b.dry.Add(start + i, v, pans[k]);
            b.send.Add(start + i, v * 0.5f, pans[k]);
        }
    }
}

void Bass(Buses& b, long start, double length, int midi, float gain)
{
    long n = static_cast<long>((length + 0.08) * kRate);
    double f = Hz(midi), phase = 0.0;
    LowPass lp1, lp2;
    for (long i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        phase += f / kRate;
        phase -= std::floor(phase);
        float saw = 2.0f * static_cast<float>(phase) - 1.0f;
        float k = OnePole(220.0 + 1500.0 * det::Exp(-t / 0.07));
        float v = lp2.Run(lp1.Run(saw, k), k);
        float env = Envelope(t, length, 0.004, 0.02) *
                    static_cast<float>(0.65 + 0.35 * det::Exp(-t / 0.12));
        b.dry.Add(start + i, v * env * gain, 0.0f);
    }
}

void Arp(Buses& b, long start, int midi, float gain, float pan)
{
    long n = static_cast<long>(0.5 * kRate);
    double f = Hz(midi), phase = 0.0;
    LowPass lp;
    for (long i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        phase += f / kRate;
        phase -= std::floor(phase);
        float pulse = phase < 0.3 ? 1.0f : -1.0f;
        float env = static_cast<float>(std::min(1.0, t / 0.003) * det::Exp(-t / 0.08));
        b.arp.Add(start + i, lp.Run(pulse, 0.3f) * env * gain, pan);
    }
}

void Lead(Buses& b, long start, double length, int midi, float gain)
{
    long n = static_cast<long>((length + 0.5) * kRate);
    double f = Hz(midi), phase = 0.0;
    const SineTable& sine = Sine();
    for (long i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        double vibrato =
            t > 0.18 ? 0.004 * sine.At(5.5 * t) * std::min(1.0, (t - 0.18) / 0.2) : 0.0;
        phase += f * (1.0 + vibrato) / kRate;
        float v = sine.At(phase) + 0.3f * sine.At(2.0 * phase) + 0.12f * sine.At(3.0 * phase);
        float env = Envelope(t, length, 0.015, 0.09) * gain;
        b.dry.Add(start + i, v * env, 0.15f);
        b.send.Add(start + i, v * env * 0.8f, 0.15f);
    }
}

void Kick(Buses& b, long start, float gain)
{
    long n = static_cast<long>(0.45 * kRate);
    double phase = 0.0;
    const SineTable& sine = Sine();
    for (long i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        phase += (45.0 + 110.0 * det::Exp(-t / 0.03)) / kRate;
        float env = static_cast<float>(std::min(1.0, t / 0.002) * det::Exp(-t / 0.16));
        b.dry.Add(start + i, sine.At(phase) * env * gain, 0.0f);
    }
}

void Snare(Buses& b, long start, float gain, uint32_t seed)
{
    long n = static_cast<long>(0.3 * kRate);
    sound::Noise noise(seed);
    LowPass lo, hi;
    const SineTable& sine = Sine();
    for (long i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        float w = noise.Next();
        float band = lo.Run(w, OnePole(7000.0));
        band -= hi.Run(band, OnePole(900.0));
        float v = band * static_cast<float>(det::Exp(-t / 0.08)) * 1.4f +
                  sine.At(190.0 * t) * static_cast<float>(det::Exp(-t / 0.045)) * 0.5f;
        v *= static_cast<float>(std::min(1.0, t / 0.001));
        b.dry.Add(start + i, v * gain, -0.05f);
        b.send.Add(start + i, v * gain * 0.4f, -0.05f);
    }
}

void Hat(Buses& b, long start, float gain, double decay, uint32_t seed)
{
    long n = static_cast<long>(decay * 6 * kRate);
    sound::Noise noise(seed);
    LowPass lp;
    for (long i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        float w = noise.Next();
        float v = (w - lp.Run(w, OnePole(7000.0))) *
                  static_cast<float>(std::min(1.0, t / 0.001) * det::Exp(-t / decay));
        b.dry.Add(start + i, v * gain, -0.3f);
    }
}

void Crash(Buses& b, long start, float gain, uint32_t seed)
{
    long n = static_cast<long>(2.4 * kRate);
    sound::Noise noise(seed);
    LowPass lp;
    for (long i = 0; i < n; ++i)
    {
        double t = static_cast<double>(i) / kRate;
        float w = noise.Next();
        float v = (w - lp.Run(w, OnePole(4000.0))) *
                  static_cast<float>(std::min(1.0, t / 0.002) * det::Exp(-t / 0.5));
        b.dry.Add(start + i, v * gain, 0.3f);
        b.send.Add(start + i, v * gain * 0.5f, 0.3f);
    }
}

// Freeverb-style room: parallel damped combs into series all-passes, per channel.
void Reverb(const Bus& in, Bus& out, float wet)
{
    const int combs[4] = {1557, 1617, 1491, 1422};
    const int allpasses[2] = {556, 441};
    for (int ch = 0; ch < 2; ++ch)
    {
        const std::vector<float>& x = ch == 0 ? in.l : in.r;
        std::vector<float>& y = ch == 0 ? out.l : out.r;
        std::vector<float> acc(kTotal, 0.0f);
        int spread = ch == 0 ? 0 : 23;
        for (int c = 0; c < 4; ++c)
        {
            std::vector<float> line(combs[c] + spread, 0.0f);
            size_t pos = 0;
            float damp = 0.0f;
            for (int i = 0; i < kTotal; ++i)
            {
                float o = line[pos];
                damp = o * 0.7f + damp * 0.3f;
                line[pos] = x[i] * 0.015f + damp * 0.8f;
                pos = (pos + 1) % line.size();
                acc[i] += o;
            }
        }
        for (int a = 0; a < 2; ++a)
        {
            std::vector<float> line(allpasses[a] + spread, 0.0f);
            size_t pos = 0;
            for (int i = 0; i < kTotal; ++i)
            {
                float buffered = line[pos];
                float o = buffered - acc[i];
                line[pos] = acc[i] + buffered * 0.5f;
                pos = (pos + 1) % line.size();
                acc[i] = o;
            }
        }
        for (int i = 0; i < kTotal; ++i)
            y[i] += acc[i] * wet;
    }
}

// Ping-pong echo three sixteenths apart: the first repeat comes from the left, the next from
// the right, each a little quieter; mixed with the dry signal into out.
void Echo(const Bus& in, Bus& out)
{
    const int delay = 3 * kStep;
    std::vector<float> l(kTotal, 0.0f), r(kTotal, 0.0f);
    for (int i = 0; i < kTotal; ++i)
    {
        float dl = i >= delay ? l[i - delay] : 0.0f;
        float dr = i >= delay ? r[i - delay] : 0.0f;
        l[i] = (in.l[i] + in.r[i]) * 0.5f + dr * 0.45f;
        r[i] = dl;
        out.l[i] += in.l[i] + dl * 0.5f;
        out.r[i] += in.r[i] + dr * 0.5f;
    }
}

struct Chord
{
    int root;     // bass note
    int tones[3]; // pad and arpeggio notes
};

const Chord kAm = {45, {57, 60, 64}}, kF = {41, {57, 60, 65}}, kC = {48, {55, 60, 64}},
            kG = {43, {55, 59, 62}}, kDm = {50, {57, 62, 65}}, kE = {40, {56, 59, 64}},
            kBb = {46, {58, 62, 65}}, kGm = {43, {55, 58, 62}}, kA = {45, {57, 61, 64}};

struct MelodyNote
{
    int eighth, length, midi; // position and length in eighths within the bar
};

// One tune: its chords, its melody and where each voice plays. Both tunes share the tempo, the
// length and the instruments, so they sit side by side in the playlist.
struct Tune
{
    const Chord* cycle[8];             // the eight-bar chord cycle
    const Chord* ending[2];            // bars 30 and 31: a turnaround that leads back into bar 0
    std::vector<MelodyNote> melody[8]; // one bar of lead melody per chord of the cycle
    int bassFrom;                      // first bar of the bass
    int drumsFrom;                     // first bar of the drums, which play on to the end
    int arpFrom;                       // first bar of the arpeggio
    int breakFrom, breakTo;            // the breakdown: long bass notes, sparse hats, no drums
    int leadFrom, leadTo; // the melody's first statement; it returns after the breakdown
};

// A minor: pad and hats, then bass, then drums and the arpeggio, the melody, a breakdown and
// the return of the melody.
const Tune kFirst = {{&kAm, &kAm, &kF, &kG, &kAm, &kAm, &kDm, &kE},
                     {&kDm, &kE},
                     {
                         {{0, 2, 76}, {2, 1, 72}, {3, 1, 74}, {4, 3, 76}, {7, 1, 69}},
                         {{0, 2, 72}, {2, 1, 71}, {3, 1, 69}, {4, 4, 64}},
                         {{0, 2, 65}, {2, 2, 69}, {4, 3, 72}, {7, 1, 74}},
                         {{0, 2, 74}, {2, 2, 71}, {4, 2, 67}, {6, 2, 71}},
                         {{0, 1, 69}, {1, 1, 72}, {2, 2, 76}, {4, 3, 81}, {7, 1, 79}},
                         {{0, 3, 76}, {3, 1, 74}, {4, 2, 72}, {6, 2, 71}},
                         {{0, 2, 69}, {2, 2, 74}, {4, 2, 77}, {6, 1, 76}, {7, 1, 74}},
                         {{0, 2, 71}, {2, 2, 68}, {4, 4, 64}},
                     },
                     4,
                     8,
                     8,
                     24,
                     28,
                     16,
                     24};

// D minor, darker and busier: the bass from the first bar, drums from the fourth, the melody
// early, the breakdown late.
const Tune kSecond = {{&kDm, &kDm, &kBb, &kC, &kDm, &kDm, &kGm, &kA},
                      {&kGm, &kA},
                      {
                          {{0, 2, 74}, {2, 1, 77}, {3, 1, 76}, {4, 2, 74}, {6, 2, 69}},
                          {{0, 3, 77}, {3, 1, 76}, {4, 2, 74}, {6, 2, 72}},
                          {{0, 2, 70}, {2, 2, 74}, {4, 3, 77}, {7, 1, 74}},
                          {{0, 2, 72}, {2, 2, 76}, {4, 4, 79}},
                          {{0, 1, 81}, {1, 1, 79}, {2, 2, 77}, {4, 2, 74}, {6, 2, 77}},
                          {{0, 3, 76}, {3, 1, 74}, {4, 4, 69}},
                          {{0, 2, 70}, {2, 2, 74}, {4, 2, 79}, {6, 2, 77}},
                          {{0, 2, 76}, {2, 2, 73}, {4, 4, 69}},
                      },
                      0,
                      4,
                      8,
                      20,
                      24,
                      12,
                      20};

const Tune& TuneOf(int track)
{
    return track == 2 ? kSecond : kFirst;
}

const Chord& ChordOf(const Tune& tune, int bar)
{
    if (bar >= kBars - 2)
        return *tune.ending[bar - (kBars - 2)];
    return *tune.cycle[bar % 8];
}

long At(int bar, int sixteenth)
{
    return static_cast<long>(bar) * kBarSamples + static_cast<long>(sixteenth) * kStep;
}

void Arrange(Buses& b, const Tune& tune)
{
    const double step = static_cast<double>(kStep) / kRate;
    // Pad: one note per run of bars with the same chord.
    for (int bar = 0; bar < kBars;)
    {
        const Chord& c = ChordOf(tune, bar);
        int end = bar + 1;
        while (end < kBars && &ChordOf(tune, end) == &c)
            ++end;
        double length = (end - bar) * 16 * step - 0.1;
        for (int t : c.tones)
            Pad(b, At(bar, 0), length, t, 0.055f);
        bar = end;
    }
    for (int bar = 0; bar < kBars; ++bar)
    {
        const Chord& c = ChordOf(tune, bar);
        bool breakdown = bar >= tune.breakFrom && bar < tune.breakTo;
        bool drums = bar >= tune.drumsFrom && !breakdown;
        if (bar == tune.drumsFrom || bar == tune.leadFrom || bar == tune.breakTo)
            Crash(b, At(bar, 0), 0.25f, 100u + bar);
        // The first beat is struck hard: the playlist fades each tune in from silence, and a
        // loud first beat and its ringing cymbal are heard within milliseconds of that fade.
        if (bar == 0)
        {
            Kick(b, At(0, 0), 0.9f);
            Crash(b, At(0, 0), 0.35f, 77u);
        }
        // Bass: eighths of root and octave; long roots in the breakdown.
        if (bar >= tune.bassFrom)
        {
            if (breakdown)
                Bass(b, At(bar, 0), 14 * step, c.root - 12, 0.4f);
            else
            {
                const int pattern[8] = {0, 0, 12, 0, 0, 0, 12, 7};
                for (int e = 0; e < 8; ++e)
                    Bass(b, At(bar, 2 * e), 1.6 * step, c.root - 12 + pattern[e], 0.42f);
            }
        }
        // Hats: eighths throughout, ghost sixteenths once the drums are in.
        for (int s = 0; s < 16; ++s)
        {
            uint32_t seed = static_cast<uint32_t>(bar * 16 + s + 7);
            if (s % 2 == 0 && !breakdown)
                Hat(b, At(bar, s), s % 4 == 2 ? 0.16f : 0.11f, 0.025, seed);
            else if (s % 2 == 1 && drums)
                Hat(b, At(bar, s), 0.05f, 0.02, seed);
            else if (breakdown && s % 4 == 0)
                Hat(b, At(bar, s), 0.08f, 0.05, seed);
        }
        if (drums)
        {
            for (int s : {0, 6, 8, 11})
                Kick(b, At(bar, s), 0.8f);
            for (int s : {4, 12})
                Snare(b, At(bar, s), 0.45f, static_cast<uint32_t>(bar * 31 + s));
            // A fill closes every eighth bar, the last one too, so the end leads into the start.
            if (bar % 8 == 7)
                for (int s : {13, 14, 15})
                    Snare(b, At(bar, s), 0.25f, static_cast<uint32_t>(bar * 37 + s));
        }
        // Arpeggio over the chord tones, an octave up, once the drums are in.
        if (bar >= tune.arpFrom)
        {
            const int order[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 1};
            for (int s = 0; s < 16; ++s)
            {
                int k = order[s];
                int midi = (k == 3 ? c.tones[0] + 12 : c.tones[k]) + 12;
                Arp(b, At(bar, s), midi, breakdown ? 0.05f : 0.07f, s % 2 ? 0.35f : -0.35f);
            }
        }
        // Lead melody: its first statement, and again from the end of the breakdown to the end.
        // Each line belongs to its place in the cycle; the turnaround chords are the cycle's
        // last two, so the lines fit there too.
        if ((bar >= tune.leadFrom && bar < tune.leadTo) || bar >= tune.breakTo)
            for (const MelodyNote& n : tune.melody[bar % 8])
                Lead(b, At(bar, 2 * n.eighth), n.length * 2 * step - 0.03, n.midi, 0.16f);
    }
}
} // namespace

double LengthSeconds()
{
    return static_cast<double>(kLoop) / kRate;
}

sound::Samples Render(int track)
{
    Buses b;
    Arrange(b, TuneOf(track));
    Bus mix;
    Echo(b.arp, mix);
    Reverb(b.send, mix, 1.0f);
    for (int i = 0; i < kTotal; ++i)
    {
        mix.l[i] += b.dry.l[i];
        mix.r[i] += b.dry.r[i];
    }
    // Normalise to -1 dB. The track keeps playing to its last sample: it ends on the
    // turnaround at full level, with only a 20 ms ramp into silence so that the mixer's stop
    // cannot click, and rises over 5 ms at its start; the playlist's fade-in does the rest.
    // Echo and reverb spilling past the last bar are cut by that ramp.
    float peak = 0.0f;
    for (int i = 0; i < kLoop; ++i)
        peak = std::max({peak, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
    float scale = peak > 0.0f ? 0.89f / peak : 1.0f;
    sound::Samples out(static_cast<size_t>(kLoop) * 2);
    const int fadeIn = kRate / 200, fadeOut = kRate / 50;
    for (int i = 0; i < kLoop; ++i)
    {
        float g = scale;
        if (i < fadeIn)
            g *= static_cast<float>(i) / fadeIn;
        if (i >= kLoop - fadeOut)
            g *= static_cast<float>(kLoop - 1 - i) / fadeOut;
        out[2 * i] = mix.l[i] * g;
        out[2 * i + 1] = mix.r[i] * g;
    }
    return out;
}

bool Write(const std::string& path, int track)
{
    std::string wav = path + ".wav";
    if (!sound::WriteWav(wav, Render(track), 2))
    {
        std::fprintf(stderr, "vkgen: could not write %s\n", wav.c_str());
        return false;
    }
    // Constant bit rate, joint stereo, no ReplayGain analysis: the same PCM always encodes to
    // the same bytes.
    pid_t child = fork();
    if (child == 0)
    {
        execlp("lame", "lame", "--quiet", "--cbr", "-b", "160", "-m", "j", "-q", "2",
               "--noreplaygain", wav.c_str(), path.c_str(), static_cast<char*>(nullptr));
        std::fprintf(stderr, "vkgen: cannot run lame (package lame)\n");
        _exit(127);
    }
    int status = 0;
    bool ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
              WEXITSTATUS(status) == 0;
    std::remove(wav.c_str());
    if (!ok)
        std::fprintf(stderr, "vkgen: lame failed to encode %s\n", path.c_str());
    return ok;
}
} // namespace music
