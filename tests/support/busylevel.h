// The busy level shared by the benchmarks and the drawing tests: a window-sized level of rooms
// with doors, entry doors, a secret, medkits and a camera, and a fight of many units on it.
#pragma once

#include <string>
#include <vector>

#include "game/world/pathsearch.h"

class GameState;

namespace vktest
{
// 39 x 22 tiles: exactly the part of the 1280 x 768 window the map is drawn in.
const std::vector<std::string>& BusyLevelRows();
// Floor tiles of the loaded level (white, green, orange), row by row.
std::vector<IVec> FloorTiles(const GameState* game);
// Loads level `level` (the busy level's picture, written by the caller) and adds `units`
// units, half of the squad (types 0 and 1, on the right half) and half intruders (on the left
// half), every squad unit ordered to attack an intruder; then runs `warmup` updates, so that
// everybody is aiming or shooting and bullets fly.
void SetUpBusyLevel(GameState* game, int level, int units, int warmup);
} // namespace vktest
