// The sound effects of play (shots, doors, intruders, hits, the level's end) and the synthesis
// helpers the music shares.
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

// Peak levels, as fractions of full scale. The mixer adds its channels and clips the sum, so
// each effect stays low enough that several at once (and the music under them) stay inside:
// four shots fired on the same tick peak at 4 x kShotPeak.
constexpr float kShotPeak = 0.2f;
constexpr float kDoorPeak = 0.32f;
constexpr float kEventPeak = 0.24f;   // intruder, hit, down, door broken and fixed
constexpr float kJinglePeak = 0.26f; // level won and lost

// A short gun shot: a crack, a noise burst that darkens as it fades, a low thump and a tail;
// about 0.3 s, mono.
Samples Shot();
// A sliding door opening: a pneumatic hiss, a motor whine rising in pitch and a soft clunk as
// the leaves reach their stops; about 0.6 s, mono.
Samples Door();
// An intruder stepping out of an entry door: a latch that snaps, then a low rush of air as the
// seal gives; about 0.4 s, mono.
Samples IntruderIn();
// A unit hit by a bullet: a dull, short body thud with a bright tick on top; about 0.15 s.
Samples UnitHit();
// A unit down: a heavy fall, a low thump with a falling rumble and a rattle of gear; 0.55 s.
Samples UnitDown();
// A door broken: a metal crash, noise and clanging inharmonic partials that ring out; 0.75 s.
Samples DoorBroken();
// A door fixed: two ratchet clicks and a rising two-note chime; about 0.5 s.
Samples DoorFixed();
// The level won: a bright rising arpeggio that lands on a held chord; about 1.3 s.
Samples LevelWon();
// The level lost: a falling minor line over a low drone that fades; about 1.5 s.
Samples LevelLost();

// Every sound effect the game plays, by file name, as the generator writes them.
struct Effect
{
    const char* file;
    Samples (*make)();
};
extern const Effect kEffects[];
extern const int kEffectCount;
} // namespace sound
