// The canonical state of a level for replays: every object's place, health, doors and orders,
// written the same way by every build, as the text its 64-bit digest is taken of and as the
// key=value dump that scripts and people read by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameState;

// One fact of a state line: its name and its items (numbers, words, references such as
// "live 3", path tiles such as "4,7"). The canonical text writes the name only when named.
struct StateField
{
    std::string key;
    std::vector<std::string> items;
    bool named;
};

// One line of the state: a fact of the level, an object's head, or (detail) more of the
// object whose head came last.
struct StateLine
{
    bool detail;
    std::vector<StateField> fields;
};

// The level, its status, countdown and pause, the selection and press, then every live object
// in list order (its list and place, kind, position, desired position, and per kind its
// health, facing, timers, orders with their paths and targets, or its door state), then the
// dead objects and the spawn queue. Floats have nine significant digits, which names each
// float exactly; objects refer to others by their place in the lists.
std::vector<StateLine> replaystate_Lines(const GameState& game);

// The canonical text of the lines, the digest's input: "name items..." per field, one line
// each, detail lines indented by two spaces, the kind of an object written bare.
std::string replaystate_Text(const std::vector<StateLine>& lines);

// The same lines as "name=value" words for readers that look facts up by name: a value joins
// its items with ',', and within an item a space or ',' becomes ':' ("target=live:3",
// "path=4:7,5:7", "at=96,32"); an empty list leaves the value empty ("blocking=").
std::string replaystate_KeyValueText(const std::vector<StateLine>& lines);

// The canonical text of the level's state (replaystate_Text of its lines), which the digest
// of a replay frame is taken of.
std::string replaystate_Dump(const GameState& game);

// FNV-1a 64 over the text.
uint64_t replaystate_Hash(const std::string& text);
