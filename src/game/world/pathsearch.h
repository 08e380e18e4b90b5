// The grid path search over the level image: tile coordinates, search nodes and the A* search
// that units and intruders share.
#pragma once

#include <deque>
#include <vector>

class Door;
struct ImageData;

// A tile coordinate: column x, row y.
struct IVec
{
    int x;
    int y;

    IVec() : x(0), y(0) {}
    IVec(int x_, int y_) : x(x_), y(y_) {}
    // Manhattan distance; the search's estimate of the remaining cost.
    int Dist(IVec other) const;
    bool operator==(const IVec& o) const { return x == o.x && y == o.y; }
    bool operator!=(const IVec& o) const { return !(*this == o); }
};

// One search node per tile; all zero after default construction.
struct AStarNode
{
    AStarNode* parent = nullptr; // not owned: the node this one was reached from
    IVec pos;
    bool open = false;   // in the open list
    bool closed = false; // expanded, or blocked by a wall or a locked door
    int cost = 0;        // best known cost from the start
};

// The search shared by Playable::CalculatePath and Intruder::CalculateAttackPath: the path
// from start to goal over the image's tiles, goal first and the first tile to step onto last,
// the start itself left out; empty when there is none (or the start lies outside the image).
// Walls block; a door tile blocks while a locked, unbroken Door of doors stands exactly on it,
// and an entry-door tile with an EntryDoor of doors on it is a dead end that no path crosses.
// Every such door met is appended to blockingDoors when that is given (not owned). The units'
// searches pass Level::Doors(), the doors among the live objects in their list order (the
// other objects never matter to it). Reads image and doors only.
std::vector<IVec> pathsearch_FindAmongDoors(const ImageData* image, const std::vector<Door*>& doors,
                                            IVec start, IVec goal,
                                            std::deque<Door*>* blockingDoors);
