// The grid path search in its straightforward form, kept as the reference that the faster
// search is compared with: a scan of the whole open list for the first smallest f, and a
// scan of every live object (with a class test) for each door tile met.
#pragma once

#include <climits>
#include <cstdlib>
#include <deque>
#include <vector>

#include "game/screens/gamestate.h"
#include "game/world/doors.h"
#include "game/world/pathsearch.h"
#include "render/imageloader.h"

namespace vktest
{
// Finds a route over the tiles of a level picture with an A* search in which tile colours and door
// states decide what blocks the way. Tiles pass from the open list to closed as they are expanded,
// and each keeps the parent it was reached from most cheaply while open. The route is read back
// along those parents, so it runs from the goal to the first step and omits the start unless that
// is also the goal. It is empty when there is no picture, no route, or a start outside the
// picture.
inline std::vector<IVec> ReferenceFindPath(const ImageData* image,
                                           const std::vector<GameObject*>& objects, IVec start,
                                           IVec goal, std::deque<Door*>* blockingDoors)
{
    std::vector<IVec> path;
    if (image == nullptr || image->pixels == nullptr)
        return path;
    const int w = image->width;
    const int h = image->height;
    if (start.x < 0 || start.y < 0 || start.x >= w || start.y >= h)
        return path;
    auto pixelAt = [image, w](int x, int y)
    {
        // Rows follow each other without padding, four bytes a pixel: with w 10, tile (3, 2) is
        // pixel 23 and starts at byte 92. The first byte becomes the lowest, so bytes 1, 2, 3, 4
        // read as 0x04030201.
        const unsigned char* p = image->pixels + 4 * (static_cast<size_t>(y) * w + x);
        return static_cast<unsigned int>(p[0]) | static_cast<unsigned int>(p[1]) << 8 |
               static_cast<unsigned int>(p[2]) << 16 | static_cast<unsigned int>(p[3]) << 24;
    };

    std::vector<AStarNode> nodes(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            nodes[static_cast<size_t>(y) * w + x].pos = IVec(x, y);
    // The pointers stay valid because nodes is never resized after this.
    std::vector<AStarNode*> open; // of AStarNode*, into nodes
    AStarNode* first = &nodes[static_cast<size_t>(start.y) * w + start.x];
    first->open = true;
    open.push_back(first);

    while (!open.empty())
    {
        int best = INT_MAX;
        size_t bestIndex = open.size();
        for (size_t i = 0; i < open.size(); i++)
        {
            int f = open[i]->cost + goal.Dist(open[i]->pos);
            // The strict comparison lets the first of equal entries win, which settles which of
            // several equally short routes comes out.
            if (f < best)
            {
                best = f;
                bestIndex = i;
            }
        }
        if (bestIndex == open.size())
            return path;
        AStarNode* c = open[bestIndex];
        c->open = false;
        c->closed = true;
        // The last entry fills the gap, so the list's order, and with it later ties, depends on
        // this removal.
        open[bestIndex] = open.back();
        open.pop_back();
        // The start is exempt, so a route can lead out of an entry door but not through one.
        if (c != first && pixelAt(c->pos.x, c->pos.y) == PixelBlue)
        {
            bool entryDoor = false;
            for (GameObject* object : objects)
                entryDoor =
                    entryDoor || (dynamic_cast<EntryDoor*>(object) != nullptr &&
                                  object->mPosition == Vector(32.0f * c->pos.x, 32.0f * c->pos.y));
            if (entryDoor)
                continue; // a dead end
        }

        for (int dy = -1; dy <= 1; dy++)
        {
            for (int dx = -1; dx <= 1; dx++)
            {
                int x = c->pos.x + dx;
                int y = c->pos.y + dy;
                if (y < 0 || y >= h || x < 0 || x >= w)
                    continue;
                AStarNode* v = &nodes[static_cast<size_t>(y) * w + x];
                // The goal is tested before its colour, so a wall or locked door can itself be the
                // goal. The loops also visit c itself, so a start equal to the goal gives a path
                // of that one tile.
                if (v->pos == goal)
                {
                    path.push_back(goal);
                    for (AStarNode* n = c; n->parent != nullptr; n = n->parent)
                        path.push_back(n->pos);
                    return path;
                }
                unsigned int pixel = pixelAt(x, y);
                if (pixel == PixelBlack)
                {
                    v->closed = true;
                    continue;
                }
                if (pixel == PixelBrown)
                {
                    Vector corner(32.0f * x, 32.0f * y);
                    for (GameObject* object : objects)
                    {
                        Door* door = dynamic_cast<Door*>(object);
                        if (door == nullptr || door->mPosition != corner)
                            continue;
                        // A broken door lets the route through even while locked.
                        if (door->IsLocked() && !door->IsBroken())
                        {
                            v->closed = true;
                            // The tile is tested again from each neighbour expanded, so one door
                            // can be listed several times, even when a route is found.
                            if (blockingDoors != nullptr)
                                blockingDoors->push_back(door);
                        }
                    }
                    if (v->closed)
                        continue;
                }
                // A diagonal step costs 2, the same as the two straight steps it replaces.
                int k = c->cost + std::abs(dx) + std::abs(dy);
                if (v->open)
                {
                    if (k < v->cost)
                    {
                        v->cost = k;
                        v->parent = c;
                    }
                }
                else if (!v->closed)
                {
                    v->open = true;
                    v->cost = k;
                    v->parent = c;
                    open.push_back(v);
                }
            }
        }
    }
    return path;
}
} // namespace vktest
