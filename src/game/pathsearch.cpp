// The A* search over the level image: eight-way steps with integer costs, the Manhattan
// estimate, a linear first-smallest selection and swap removal from the open list.
#include "pathsearch.h"

#include <climits>
#include <cstdlib>

#include "doors.h"
#include "gamestate.h"
#include "imageloader.h"

int IVec::Dist(IVec other) const
{
    return std::abs(other.x - x) + std::abs(other.y - y);
}

namespace
{
// The pixel as a little-endian word of its bytes R, G, B, A, whatever the host's byte order.
unsigned int PixelAt(const ImageData* image, int x, int y)
{
    const unsigned char* p = image->pixels + 4 * (static_cast<size_t>(y) * image->width + x);
    return static_cast<unsigned int>(p[0]) | static_cast<unsigned int>(p[1]) << 8 |
           static_cast<unsigned int>(p[2]) << 16 | static_cast<unsigned int>(p[3]) << 24;
}

// Closes v when a locked, unbroken door stands exactly on its tile, recording every such door.
void CloseLockedDoor(AStarNode* v, const std::vector<GameObject*>& objects,
                     std::deque<Door*>* blockingDoors)
{
    Vector corner(32.0f * v->pos.x, 32.0f * v->pos.y);
    for (GameObject* object : objects)
    {
        Door* door = dynamic_cast<Door*>(object);
        if (door == nullptr || door->mPosition != corner)
            continue;
        if (door->IsLocked() && !door->IsBroken())
        {
            v->closed = true;
            if (blockingDoors != nullptr)
                blockingDoors->push_back(door);
        }
    }
}
} // namespace

std::vector<IVec> pathsearch_Find(const ImageData* image, const std::vector<GameObject*>& objects,
                                  IVec start, IVec goal, std::deque<Door*>* blockingDoors)
{
    std::vector<IVec> path;
    if (image == nullptr || image->pixels == nullptr)
        return path;
    const int w = image->width;
    const int h = image->height;
    // Callers start from a unit standing on the map; anything else has no path.
    if (start.x < 0 || start.y < 0 || start.x >= w || start.y >= h)
        return path;

    std::vector<AStarNode> nodes(static_cast<size_t>(w) * h); // one per tile, row by row
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            nodes[static_cast<size_t>(y) * w + x].pos = IVec(x, y);
    // Unordered: the selection scans it all, and removal moves the last element into the gap.
    std::vector<AStarNode*> open; // of AStarNode*, pointing into nodes

    AStarNode* first = &nodes[static_cast<size_t>(start.y) * w + start.x];
    first->open = true;
    open.push_back(first);

    while (!open.empty())
    {
        // Strictly smaller only, so the earliest of equal f values wins.
        int best = INT_MAX;
        size_t bestIndex = open.size();
        for (size_t i = 0; i < open.size(); i++)
        {
            int f = open[i]->cost + goal.Dist(open[i]->pos);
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
        open[bestIndex] = open.back();
        open.pop_back();

        for (int dy = -1; dy <= 1; dy++)
        {
            for (int dx = -1; dx <= 1; dx++)
            {
                int x = c->pos.x + dx;
                int y = c->pos.y + dy;
                if (y < 0 || y >= h || x < 0 || x >= w)
                    continue;
                AStarNode* v = &nodes[static_cast<size_t>(y) * w + x];

                // Before the wall and door tests, so that a path may end on a wall or a
                // locked door: that is how a unit is sent to work on a door.
                if (v->pos == goal)
                {
                    path.push_back(goal);
                    for (AStarNode* n = c; n->parent != nullptr; n = n->parent)
                        path.push_back(n->pos);
                    return path;
                }

                unsigned int pixel = PixelAt(image, x, y);
                if (Solid(pixel))
                {
                    v->closed = true;
                    continue;
                }
                if (pixel == PixelBrown)
                {
                    CloseLockedDoor(v, objects, blockingDoors);
                    if (v->closed)
                        continue;
                }

                // No corner rule: a diagonal may pass between walls that touch at a corner.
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
