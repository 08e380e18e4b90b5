// The two level layouts and their conversion to the colours of the level legend.
//
// Layout rules that every map here keeps (the data tests check them):
// - intruders appear on the tile above an entry door, so the outside ground lies above every
//   entry door, and the door is set in the outer face of a wall with walls to its left, right
//   and on the three tiles below it: the path search, which does not treat an entry door as a
//   wall, then has no reason to route through one;
// - the ways into the base are ordinary doors, which start locked, so intruders must break in;
// - no two walls touch only at a corner, so every diagonal step of a path can be walked.
#include "levels.h"

#include <cstdio>
#include <cstdlib>

namespace levels
{
namespace
{
// Level 1: one entry door, one way in. Intruders cross the yard from the entry door in its east
// end to the yard door in its west end, then walk the length of the hall toward the squad,
// which waits beside a medkit in front of the vault door: every intruder comes at the squad
// head on and in plain view, one at a time, and stops to break the vault door under its fire.
// A store with a second medkit hangs off the hall.
// clang-format off
const std::vector<std::string> kLevel1 = {
    "################################",
    "#,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,#",
    "#,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,#",
    "#,,,,,,,,,,,,,,,,,,,,,,,#E#,,,,#",
    "##D#############################",
    "#.............^................#",
    "#..............................#",
    "#..............................#",
    "#..............................#",
    "#..................0...........#",
    "#...................1+.........#",
    "#..................0...........#",
    "#################D#########D####",
    "#......................#.......#",
    "#.........XX...........#...+...#",
    "#.........XX...........#.......#",
    "#......................#.......#",
    "################################",
};
// clang-format on

// Level 2: two entry doors and two ways in, one per wing. Each wing hall opens onto a long
// corridor where the squad waits; the vault below it has a door from each half of the
// corridor. Store rooms with medkits hang off the wings, a door joins the two halls, and a
// medkit stands in the corridor. Two intruders arrive every ten seconds, so the squad is six
// strong with two engineers, who keep the wing doors fixed: without that the squad is
// overrun (the playability test shows both). The corridor is five tiles deep, the one room
// where the cameras' sweeping cones stay over floor.
// clang-format off
const std::vector<std::string> kLevel2 = {
    "#####################################",
    "#,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,#",
    "#,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,#",
    "#,,,,#E#,,,,,,,,,,,,,,,,,,,,,#E#,,,,#",
    "############D###########D############",
    "#.....#...........#...........#.....#",
    "#.....#...........#...........#.....#",
    "#.....#...........D...........#.....#",
    "#..+..D...........#...........D.....#",
    "#.....#...........#...........#.....#",
    "############D###########D############",
    "#.......^.........+.........^.......#",
    "#...................................#",
    "#.............0.1.0.1.0.............#",
    "#.................0.................#",
    "#...................................#",
    "######D########D#####D########D######",
    "#...........#..........#............#",
    "#...........#....XX....#.........+..#",
    "#...........#....XX....#............#",
    "#...........#..........#............#",
    "#####################################",
};
// clang-format on

void Put(std::vector<uint8_t>& rgba, size_t index, int r, int g, int b)
{
    rgba[index * 4 + 0] = static_cast<uint8_t>(r);
    rgba[index * 4 + 1] = static_cast<uint8_t>(g);
    rgba[index * 4 + 2] = static_cast<uint8_t>(b);
    rgba[index * 4 + 3] = 255;
}
} // namespace

const std::vector<std::string>& Map(int number)
{
    if (number == 1)
        return kLevel1;
    if (number == 2)
        return kLevel2;
    std::fprintf(stderr, "vkgen: there is no level %d\n", number);
    std::abort();
}

Level FromMap(const std::vector<std::string>& map)
{
    Level level;
    level.height = static_cast<int>(map.size());
    level.width = level.height ? static_cast<int>(map[0].size()) : 0;
    level.rgba.assign(static_cast<size_t>(level.width) * level.height * 4, 0);
    for (int y = 0; y < level.height; ++y)
    {
        if (static_cast<int>(map[y].size()) != level.width)
        {
            std::fprintf(stderr, "vkgen: level row %d has %zu characters, not %d\n", y,
                         map[y].size(), level.width);
            std::abort();
        }
        for (int x = 0; x < level.width; ++x)
        {
            size_t i = static_cast<size_t>(y) * level.width + x;
            char c = map[y][x];
            switch (c)
            {
            case '#':
                Put(level.rgba, i, 0, 0, 0);
                break;
            case '.':
                Put(level.rgba, i, 255, 255, 255);
                break;
            case ',':
                Put(level.rgba, i, 0, 255, 0);
                break;
            case 'D':
                Put(level.rgba, i, 85, 47, 0);
                break;
            case 'E':
                Put(level.rgba, i, 0, 0, 255);
                break;
            case 'X':
                Put(level.rgba, i, 255, 0, 0);
                break;
            case '+':
                Put(level.rgba, i, 255, 21, 241);
                break;
            case '^':
                Put(level.rgba, i, 47, 255, 255);
                break;
            default:
                if (c >= '0' && c <= '9')
                {
                    Put(level.rgba, i, c - '0', 131, 5);
                    break;
                }
                std::fprintf(stderr, "vkgen: unknown level character '%c' at %d, %d\n", c, x, y);
                std::abort();
            }
        }
    }
    return level;
}
} // namespace levels
