// The A* search over the level image: eight-way steps with integer costs, the Manhattan
// estimate, the first-smallest selection and swap removal from the open list.
#include "game/world/pathsearch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "game/world/doors.h"
#include "game/world/level.h"
#include "render/imageloader.h"

int IVec::Dist(IVec other) const
{
    // In 64 bits and saturated: tiles far outside the map must not overflow.
    int64_t d = std::llabs(static_cast<int64_t>(other.x) - x) +
                std::llabs(static_cast<int64_t>(other.y) - y);
    return d > INT_MAX ? INT_MAX : static_cast<int>(d);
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
void CloseLockedDoor(AStarNode* v, const std::vector<Door*>& doors,
                     std::deque<Door*>* blockingDoors)
{
    Vector corner(32.0f * v->pos.x, 32.0f * v->pos.y);
    for (Door* door : doors)
    {
        if (door->mPosition != corner)
            continue;
        if (door->IsLocked() && !door->IsBroken())
        {
            v->closed = true;
            if (blockingDoors != nullptr)
                blockingDoors->push_back(door);
        }
    }
}

// The open list as the search defines it: an unordered array whose chosen element is the first
// of the smallest f in a scan from its first slot to its last, and whose removal moves the last
// element into the gap. A winner tree over the slots finds that element in O(log n) steps
// instead of a scan of the whole list; the array itself, and so every later tie, stays exactly
// as the scan would have it.
class OpenList
{
public:
    // tiles: the number of nodes; base: the first of them (a node's tile is its offset).
    OpenList(size_t tiles, const AStarNode* base)
        : mBase(base), mSlotOf(tiles, 0), mCapacity(16), mTree(2 * mCapacity, kEmpty)
    {
    }

    bool empty() const { return mItems.empty(); }
    AStarNode* At(size_t slot) const { return mItems[slot]; }

    // The slot the scan keeps and its f in *best; INT_MAX in *best when no f is below it, as
    // the scan starts from INT_MAX and keeps only strictly smaller values.
    size_t Select(int* best) const
    {
        uint64_t key = mTree[1];
        *best = FOf(key);
        return static_cast<size_t>(key & 0xffffffffu);
    }

    // Appends a node that has just been opened, with its f.
    void Push(AStarNode* node, int f)
    {
        if (mItems.size() == mCapacity)
            Grow();
        size_t slot = mItems.size();
        mItems.push_back(node);
        mF.push_back(f);
        mSlotOf[Tile(node)] = slot;
        SetLeaf(slot, Key(f, slot));
    }

    // An open node's cost improved: its f drops, its slot stays.
    void Lower(AStarNode* node, int f)
    {
        size_t slot = mSlotOf[Tile(node)];
        mF[slot] = f;
        SetLeaf(slot, Key(f, slot));
    }

    // Moves the last element into the slot and shortens the list by one.
    void RemoveAt(size_t slot)
    {
        size_t last = mItems.size() - 1;
        if (slot != last)
        {
            mItems[slot] = mItems[last];
            mF[slot] = mF[last];
            mSlotOf[Tile(mItems[slot])] = slot;
            SetLeaf(slot, Key(mF[slot], slot));
        }
        SetLeaf(last, kEmpty);
        mItems.pop_back();
        mF.pop_back();
    }

private:
    static constexpr uint64_t kEmpty = ~static_cast<uint64_t>(0);

    // Ordered by f, then by slot: the smallest key is the first of the smallest f. The sign
    // bit is flipped so that unsigned order is signed order.
    static uint64_t Key(int f, size_t slot)
    {
        uint32_t ordered = static_cast<uint32_t>(f) ^ 0x80000000u;
        return static_cast<uint64_t>(ordered) << 32 | static_cast<uint64_t>(slot);
    }
    static int FOf(uint64_t key)
    {
        return static_cast<int>(static_cast<uint32_t>(key >> 32) ^ 0x80000000u);
    }

    size_t Tile(const AStarNode* node) const { return static_cast<size_t>(node - mBase); }

    void SetLeaf(size_t slot, uint64_t key)
    {
        size_t i = mCapacity + slot;
        mTree[i] = key;
        for (i /= 2; i >= 1; i /= 2)
        {
            uint64_t winner = std::min(mTree[2 * i], mTree[2 * i + 1]);
            if (mTree[i] == winner)
                break; // nothing above changes either
            mTree[i] = winner;
        }
    }

    void Grow()
    {
        mCapacity *= 2;
        mTree.assign(2 * mCapacity, kEmpty);
        for (size_t slot = 0; slot < mItems.size(); slot++)
            mTree[mCapacity + slot] = Key(mF[slot], slot);
        for (size_t i = mCapacity - 1; i >= 1; i--)
            mTree[i] = std::min(mTree[2 * i], mTree[2 * i + 1]);
    }

    const AStarNode* mBase;         // not owned: the search's node array
    std::vector<AStarNode*> mItems; // of AStarNode*, pointing into the node array
    std::vector<int> mF;            // f of each slot's node
    std::vector<size_t> mSlotOf;    // per tile: the slot of its node while it is open
    size_t mCapacity;               // leaves of the tree, a power of two
    std::vector<uint64_t> mTree;    // node 1 is the root, node i has children 2i and 2i + 1
};
// True when an entry door stands exactly on tile (x, y). An entry door fills its tile for
// movement whatever its state, so a plan through it would press against it forever.
bool EntryDoorOn(int x, int y, const std::vector<Door*>& doors)
{
    Vector corner(32.0f * x, 32.0f * y);
    for (Door* door : doors)
    {
        if (door->mPosition == corner && dynamic_cast<EntryDoor*>(door) != nullptr)
            return true;
    }
    return false;
}

// f = cost + estimate, saturated below INT_MAX so that a goal far off the map still leaves the
// search exhausting the reachable tiles instead of overflowing.
int TotalOf(const AStarNode* node, IVec goal)
{
    int64_t f = static_cast<int64_t>(node->cost) + goal.Dist(node->pos);
    return f >= INT_MAX ? INT_MAX - 1 : static_cast<int>(f);
}
} // namespace

std::vector<IVec> pathsearch_FindAmongDoors(const ImageData* image, const std::vector<Door*>& doors,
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
    OpenList open(nodes.size(), nodes.data());

    AStarNode* first = &nodes[static_cast<size_t>(start.y) * w + start.x];
    first->open = true;
    open.Push(first, TotalOf(first, goal));

    while (!open.empty())
    {
        int best = INT_MAX;
        size_t slot = open.Select(&best);
        if (best == INT_MAX)
            return path;

        AStarNode* c = open.At(slot);
        c->open = false;
        c->closed = true;
        open.RemoveAt(slot);

        // An entry-door tile is a dead end: reached and listed like floor, so that a search
        // that never takes it from the open list runs exactly as it did when entry doors were
        // passable, but never a step on the way anywhere. It may still be the goal, and a unit
        // standing on one may still leave it.
        if (c != first && PixelAt(image, c->pos.x, c->pos.y) == PixelBlue &&
            EntryDoorOn(c->pos.x, c->pos.y, doors))
            continue;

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
                    CloseLockedDoor(v, doors, blockingDoors);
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
                        open.Lower(v, TotalOf(v, goal));
                    }
                }
                else if (!v->closed)
                {
                    v->open = true;
                    v->cost = k;
                    v->parent = c;
                    open.Push(v, TotalOf(v, goal));
                }
            }
        }
    }
    return path;
}
