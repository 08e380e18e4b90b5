// The canonical text of a level's state for replays: every object's place, health, doors and
// orders, written the same way by every build, and its 64-bit digest.
#pragma once

#include <cstdint>
#include <string>

class GameState;

// One line per fact: the level, its status, countdown and pause, the selection and press,
// then every live object in list order (kind, position, desired position, and per kind its
// health, facing, timers, orders with their paths and targets, or its door state), then the
// dead objects and the spawn queue. Floats are written with nine significant digits, which
// names each float exactly; objects refer to others by their place in the lists.
std::string replaystate_Dump(const GameState& game);

// FNV-1a 64 over the text.
uint64_t replaystate_Hash(const std::string& text);
