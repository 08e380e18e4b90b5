// Deterministic hash noise for textures: lattice hashing, periodic value noise and octaves.
#include "noise.h"

#include <cmath>

// Turns lattice coordinates and a seed into repeatable pseudo-random values and blends them into
// smooth, tileable noise. The hash is scaled to a unit float, the periodic noise interpolates four
// such values around a point, and the octave sum layers that noise at shrinking cell sizes. These
// functions keep no state, so pixels can be computed in any order; Sequence instead advances its
// own state, so its results depend on the order of calls.
uint32_t Hash3(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed * 0x27d4eb2du;
    h ^= static_cast<uint32_t>(x) * 0x85ebca6bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float HashUnit(int32_t x, int32_t y, uint32_t seed)
{
    // Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is
    // 16777215/16777216. Converting all 32 bits could round up to 1.0.
    return static_cast<float>(Hash3(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace
{
int Wrap(int v, int n)
{
    // The remainder takes the sign of v in C++: -1 % 8 is -1, which becomes 7 here.
    int r = v % n;
    return r < 0 ? r + n : r;
}
} // namespace

float PeriodicNoise(float x, float y, int cell, int period, uint32_t seed)
{
    return PeriodicNoise2(x, y, cell, cell, period, period, seed);
}

float PeriodicNoise2(float x, float y, int cellX, int cellY, int periodX, int periodY,
                     uint32_t seed)
{
    int cellsX = periodX / cellX, cellsY = periodY / cellY;
    float fx = x / cellX, fy = y / cellY;
    // Floor, not a plain cast, keeps the cell right for negative input: x = -8 with cell 16 and
    // period 64 gives ix = -1 and tx = 0.5, blending columns 3 and 0.
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    // This easing has zero slope at 0 and 1, which hides creases along the cell borders; 0.25
    // becomes 0.15625.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    int x0 = Wrap(ix, cellsX), x1 = Wrap(ix + 1, cellsX);
    int y0 = Wrap(iy, cellsY), y1 = Wrap(iy + 1, cellsY);
    float a = HashUnit(x0, y0, seed), b = HashUnit(x1, y0, seed);
    float c = HashUnit(x0, y1, seed), d = HashUnit(x1, y1, seed);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float PeriodicFbm(float x, float y, int cell, int octaves, int period, uint32_t seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    // Halving ends the loop early once cell reaches 0: cell 4 with 5 octaves runs at 4, 2 and 1,
    // for a total weight of 0.875. Dividing by that total keeps the range independent of the
    // octave count.
    for (int i = 0; i < octaves && cell >= 1; ++i)
    {
        sum += PeriodicNoise(x, y, cell, period, seed + 101u * i) * weight;
        total += weight;
        weight *= 0.5f;
        cell /= 2;
    }
    return total > 0.0f ? sum / total : 0.0f;
}

float Sequence::Next()
{
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    // The multiplication scrambles only the returned value; the stored state stays plain xorshift,
    // which never turns a non-zero state into zero.
    return static_cast<float>((mState * 0x9e3779b1u) >> 8) * (1.0f / 16777216.0f);
}

int Sequence::NextInt(int n)
{
    // The cast truncates, so a draw of 0.8 with n = 4 gives 3. The clamp below holds the result to
    // n - 1 however the product rounds; n must be positive.
    int v = static_cast<int>(Next() * n);
    return v < n ? v : n - 1;
}
