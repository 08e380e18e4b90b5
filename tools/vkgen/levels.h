// The level images "level1.png" and "level2.png", drawn from character maps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace levels
{
// One level as the game reads it: width x height RGBA pixels, rows top first.
struct Level
{
    int width;
    int height;
    std::vector<uint8_t> rgba;
};

// The character map of level 1 or 2; one string per row.
const std::vector<std::string>& Map(int number);
// Converts a character map to pixels. Characters: '#' wall, '.' floor, ',' outdoor floor,
// 'D' door, 'E' entry door, 'X' secret, '+' medkit, '^' camera, '0' to '9' a unit of that
// type. Any other character is a broken map and aborts the generator.
Level FromMap(const std::vector<std::string>& map);
} // namespace levels
