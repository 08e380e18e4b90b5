// Deterministic hash noise for textures: no clock, no global generator, fixed seeds only.
#pragma once

#include <cstdint>

// A well-mixed 32-bit hash of two lattice coordinates and a seed.
uint32_t Hash3(int32_t x, int32_t y, uint32_t seed);
// Uniform value in [0, 1) from the hash of a lattice point.
float HashUnit(int32_t x, int32_t y, uint32_t seed);
// Smooth value noise in [0, 1) on a lattice of the given cell size, repeating every period
// pixels in both directions (period must be a multiple of cell), so tiles join seamlessly.
float PeriodicNoise(float x, float y, int cell, int period, uint32_t seed);
// Value noise with separate cell sizes and periods along x and y (each period a multiple of
// its cell), for stretched patterns such as brushed metal.
float PeriodicNoise2(float x, float y, int cellX, int cellY, int periodX, int periodY,
                     uint32_t seed);
// Sum of octaves of PeriodicNoise from the given cell size downwards (halving), weights
// halving too; result in [0, 1).
float PeriodicFbm(float x, float y, int cell, int octaves, int period, uint32_t seed);

// A small deterministic generator (xorshift-multiply) for choices that need a sequence.
class Sequence
{
public:
    explicit Sequence(uint32_t seed) : mState(seed * 2654435761u + 0x9e3779b9u) {}
    // Next value in [0, 1).
    float Next();
    // Next integer in [0, n).
    int NextInt(int n);

private:
    uint32_t mState;
};
