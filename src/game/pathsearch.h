// The grid path search over the level image: tile coordinates and search nodes.
#pragma once

#include <vector>

class GameState;
class Door;

// A tile coordinate.
struct IVec
{
    int x;
    int y;

    IVec() : x(0), y(0) {}
    IVec(int x_, int y_) : x(x_), y(y_) {}
    // Manhattan distance.
    int Dist(IVec other) const;
    bool operator==(const IVec& o) const { return x == o.x && y == o.y; }
    bool operator!=(const IVec& o) const { return !(*this == o); }
};

// One search node per tile; all zero after default construction.
struct AStarNode
{
    AStarNode* parent = nullptr; // not owned: the node this one was reached from
    IVec pos;
    bool open = false;
    bool closed = false;
    int cost = 0;
};

// The search shared by units and intruders: the path from start to goal on the game's level,
// goal first and the first tile to step onto last; empty when there is none. Locked, unbroken
// doors that close a tile are appended to blockingDoors when it is given.
std::vector<IVec> pathsearch_Find(GameState* game, IVec start, IVec goal,
                                  std::vector<Door*>* blockingDoors);
