// World queries of the level: blocking, movement in one-unit sliding steps, line of sight
// walked tile by tile, picking an object under a point, and the index of the live objects by
// kind that the scans use.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/vkassert.h"
#include "game/world/doors.h"
#include "game/world/gameobject.h"
#include "game/world/intruder.h"
#include "game/world/level.h"
#include "game/world/objects.h"
#include "game/world/playable.h"

namespace
{
// World units beyond which a position is absurd: 2^24, half a million tiles, a thousand times
// the largest level, and the largest range in which a float still holds every whole unit.
const float kFarWorld = 16777216.0f;

// The lists of the kind index (all of T*, not owned); Classify fills any that are given.
struct Kinds
{
    std::vector<Playable*>* units = nullptr;
    std::vector<Intruder*>* intruders = nullptr;
    std::vector<Door*>* doors = nullptr;
    std::vector<Secret*>* secrets = nullptr;
    // What Collides must ask: the doors, and objects of any class made outside the game, which
    // may block in their own way. The game's other classes keep GameObject's Collides (false).
    std::vector<GameObject*>* blockers = nullptr;
    // Counts the blockers that are not of the game's own door classes.
    size_t* foreignBlockers = nullptr;
};

// Sorts one live object into the kind lists. The game's own classes are told apart by their
// exact class, which costs a comparison; a class derived elsewhere goes through dynamic_cast.
// Either way the lists are those that dynamic_cast gives.
void Classify(GameObject* object, const Kinds& kinds)
{
    const std::type_info* type = &typeid(*object);
    Playable* unit = nullptr;
    Intruder* intruder = nullptr;
    Door* door = nullptr;
    Secret* secret = nullptr;
    if (type == &typeid(Playable))
        unit = static_cast<Playable*>(object);
    else if (type == &typeid(Intruder))
        unit = intruder = static_cast<Intruder*>(object);
    else if (type == &typeid(Door) || type == &typeid(EntryDoor))
        door = static_cast<Door*>(object);
    else if (type == &typeid(Secret))
        secret = static_cast<Secret*>(object);
    else if (type == &typeid(Bullet) || type == &typeid(Medkit) || type == &typeid(Camera))
        return;
    else
    {
        unit = dynamic_cast<Playable*>(object);
        intruder = dynamic_cast<Intruder*>(object);
        door = dynamic_cast<Door*>(object);
        secret = dynamic_cast<Secret*>(object);
        if (door == nullptr && kinds.blockers != nullptr)
            kinds.blockers->push_back(object);
        if (kinds.foreignBlockers != nullptr)
            (*kinds.foreignBlockers)++;
    }
    if (unit != nullptr && kinds.units != nullptr)
        kinds.units->push_back(unit);
    if (intruder != nullptr && kinds.intruders != nullptr)
        kinds.intruders->push_back(intruder);
    if (door != nullptr && kinds.doors != nullptr)
        kinds.doors->push_back(door);
    if (secret != nullptr && kinds.secrets != nullptr)
        kinds.secrets->push_back(secret);
    if (door != nullptr && kinds.blockers != nullptr)
        kinds.blockers->push_back(door);
}
} // namespace

Level::IndexScope::IndexScope(Level* level) : mLevel(level)
{
    VK_ASSERT_MSG(!mLevel->mIndexed, "kind index scopes do not nest");
    mLevel->BuildIndex();
    mLevel->mIndexed = true;
}

Level::IndexScope::~IndexScope()
{
    VK_ASSERT_MSG(mLevel->mObjects.data() == mLevel->mIndexedData &&
                      mLevel->mObjects.size() == mLevel->mIndexedSize,
                  "mObjects changed while the kind index was up");
    mLevel->mIndexed = false;
}

void Level::BuildIndex()
{
    // The same live list as at the last update, with no object destroyed since, holds the same
    // objects: the kinds are those sorted then. Most updates admit and remove nothing.
    unsigned long destroyed = gameobject_CountDestroyed();
    if (mIndexSorted && destroyed == mIndexSortedDestroyed && mObjects == mIndexSortedObjects)
    {
        mIndexedData = mObjects.data();
        mIndexedSize = mObjects.size();
        IndexDoorTiles();
        return;
    }
    mIndexSorted = true;
    mIndexSortedDestroyed = destroyed;
    mIndexSortedObjects = mObjects;
    mIndexUnits.clear();
    mIndexIntruders.clear();
    mIndexDoors.clear();
    mIndexSecrets.clear();
    mIndexBlockers.clear();
    Kinds kinds;
    kinds.units = &mIndexUnits;
    kinds.intruders = &mIndexIntruders;
    kinds.doors = &mIndexDoors;
    kinds.secrets = &mIndexSecrets;
    kinds.blockers = &mIndexBlockers;
    size_t foreign = 0;
    kinds.foreignBlockers = &foreign;
    for (GameObject* object : mObjects)
        Classify(object, kinds);
    mIndexForeignBlockers = foreign;
    mIndexedData = mObjects.data();
    mIndexedSize = mObjects.size();
    IndexDoorTiles();
}

void Level::IndexDoorTiles()
{
    int width = mImage != nullptr ? mImage->width : 0;
    int height = mImage != nullptr ? mImage->height : 0;
    // The index of the last update serves while the same doors stand where they stood: their
    // list and places are compared, which costs far less than placing them again.
    bool same = mIndexForeignBlockers == 0 && !mIndexDoorTiles.empty() &&
                width == mIndexGridWidth && height == mIndexGridHeight &&
                mIndexBlockers.size() == mIndexDoorPlaces.size();
    for (size_t i = 0; same && i < mIndexBlockers.size(); i++)
        same = mIndexBlockers[i] == mIndexDoorPlaces[i].first &&
               mIndexBlockers[i]->mPosition == mIndexDoorPlaces[i].second;
    if (same)
        return;

    mIndexDoorTiles.clear();
    mIndexDoorPlaces.clear();
    mIndexGridWidth = width;
    mIndexGridHeight = height;
    if (mIndexBlockers.empty() || mIndexForeignBlockers > 0)
        return;
    mIndexDoorTiles.assign(static_cast<size_t>(width) * height, nullptr);
    for (GameObject* blocker : mIndexBlockers)
    {
        float x = blocker->mPosition.x / kTileSize, y = blocker->mPosition.y / kTileSize;
        int tx = static_cast<int>(x), ty = static_cast<int>(y);
        // Only doors each on a whole tile of the map of its own block just the points of their
        // tile; with any other, every blocker is asked as before.
        bool placed = x >= 0 && y >= 0 && x < width && y < height && x == tx && y == ty;
        size_t at = placed ? static_cast<size_t>(ty) * width + tx : 0;
        if (!placed || mIndexDoorTiles[at] != nullptr)
        {
            mIndexDoorTiles.clear();
            mIndexDoorPlaces.clear();
            return;
        }
        mIndexDoorTiles[at] = static_cast<Door*>(blocker);
        mIndexDoorPlaces.emplace_back(blocker, blocker->mPosition);
    }
}

namespace
{
// One kind's list: the index's while it is up, otherwise a scan of the live objects into the
// kind's slot of Kinds.
template <class T>
ObjectList<T> KindList(bool indexed, std::vector<T*>* index, std::vector<T*>* Kinds::*slot,
                       const std::vector<GameObject*>& objects)
{
    if (indexed)
        return ObjectList<T>(index);
    std::vector<T*> found;
    Kinds kinds;
    kinds.*slot = &found;
    for (GameObject* object : objects)
        Classify(object, kinds);
    return ObjectList<T>(std::move(found));
}
} // namespace

ObjectList<Playable> Level::Units()
{
    return KindList(mIndexed, &mIndexUnits, &Kinds::units, mObjects);
}

ObjectList<Intruder> Level::Intruders()
{
    return KindList(mIndexed, &mIndexIntruders, &Kinds::intruders, mObjects);
}

ObjectList<Door> Level::Doors()
{
    return KindList(mIndexed, &mIndexDoors, &Kinds::doors, mObjects);
}

ObjectList<Secret> Level::Secrets()
{
    return KindList(mIndexed, &mIndexSecrets, &Kinds::secrets, mObjects);
}

bool Level::Collides(GameObject* object, Vector position, bool push)
{
    Vector q = position + object->mSize / 2;
    // Truncation toward zero, so points just left of or above the map use column or row 0. A
    // NaN or absurd position gives a tile off the map rather than undefined behaviour.
    int tx = playable_TileOf(q.x);
    int ty = playable_TileOf(q.y);

    bool blocked = false;
    float radius = object->mSize.x / 2;
    // A door of the tile index blocks only points inside its own tile, so where every blocker
    // is such a door the one of the point's tile answers for all. Outside the map no such door
    // blocks; a NaN point, which every closed door takes for its own, is asked of all.
    bool onMap = q.x >= 0 && q.y >= 0 && q.x < static_cast<float>(kTileSize) * mIndexGridWidth &&
                 q.y < static_cast<float>(kTileSize) * mIndexGridHeight;
    bool nan = std::isnan(q.x) || std::isnan(q.y);
    if (mIndexed && !mIndexDoorTiles.empty() && !nan)
    {
        if (onMap)
        {
            Door* door = mIndexDoorTiles[static_cast<size_t>(ty) * mIndexGridWidth + tx];
            blocked = door != nullptr && door != object && door->Collides(q.x, q.y, radius);
        }
    }
    else if (mIndexed)
    {
        // Asking only the objects that can block gives the same answer as asking all.
        for (GameObject* other : mIndexBlockers)
        {
            if (other != object && other->Collides(q.x, q.y, radius))
            {
                blocked = true;
                break;
            }
        }
    }
    else
    {
        for (GameObject* other : mObjects)
        {
            if (other != object && other->Collides(q.x, q.y, radius))
            {
                blocked = true;
                break;
            }
        }
    }
    if (!blocked && Solid(Clr(tx, ty)))
        blocked = true;

    if (blocked && push)
    {
        Vector tileCenter(32.0f * tx + 16, 32.0f * ty + 16);
        Vector center = object->mPosition + object->mSize / 2;
        object->mPosition += (center - tileCenter).GetNormalizedOrZero();
    }
    return blocked;
}

void Level::MoveObject(GameObject* object, Vector from, Vector to)
{
    if (from == to)
        return;
    if (Collides(object, from, true))
        return;

    Vector d = to - from;
    float remaining = d.GetLength();
    // A move longer than any map (or to a NaN point) is no move: in one-unit steps it would
    // never end, because the float distance stops shrinking.
    if (!(remaining < kFarWorld))
        return;
    Vector dir = d.GetNormalized();
    Vector p = from;
    while (remaining > 0)
    {
        float step = remaining > 1 ? 1 : remaining;
        p = p + dir * step;
        if (Collides(object, p, false))
        {
            // Slide along y: take back the x part of the step.
            p.x -= step * dir.x;
            if (Collides(object, p, false))
            {
                // Slide along x instead.
                p.x += step * dir.x;
                p.y -= step * dir.y;
                if (Collides(object, p, false))
                    return;
            }
        }
        object->mPosition = p;
        object->mDesiredPosition = p;
        remaining -= step;
    }
}

bool Level::CanSee(Vector from, Vector to)
{
    // Points that are NaN or far beyond any map are seen by nobody: their tiles do not fit an
    // int, and a walk to them would take billions of steps.
    auto sane = [](Vector p) { return std::fabs(p.x) < kFarWorld && std::fabs(p.y) < kFarWorld; };
    if (!sane(from) || !sane(to))
        return false;
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float length = sqrtf(dx * dx + dy * dy);
    if (length == 0)
        return true;
    // The epsilon keeps lines parallel to an axis from dividing by zero.
    const float epsilon = 1.1920929e-7f;
    dx = dx / length + epsilon;
    dy = dy / length + epsilon;
    int stepX = dx < 0 ? -1 : 1;
    int stepY = dy < 0 ? -1 : 1;
    int cx = static_cast<int>(floorf(from.x / 32));
    int cy = static_cast<int>(floorf(from.y / 32));
    int ex = static_cast<int>(floorf(to.x / 32));
    int ey = static_cast<int>(floorf(to.y / 32));
    float tMaxX = (32.0f * cx - from.x + (stepX == 1 ? 32 : 0)) / dx;
    float tMaxY = (32.0f * cy - from.y + (stepY == 1 ? 32 : 0)) / dy;
    float tDeltaX = stepX * (32 / dx);
    float tDeltaY = stepY * (32 / dy);

    auto blocks = [this](int x, int y)
    {
        unsigned int c = Clr(x, y);
        return c == PixelBlack || c == PixelBrown;
    };
    if (blocks(cx, cy))
        return false;
    int n = (ex - cx) * stepX + (ey - cy) * stepY;
    for (int i = 0; i < n; i++)
    {
        if (tMaxY > tMaxX)
        {
            tMaxX += tDeltaX;
            cx += stepX;
        }
        else
        {
            tMaxY += tDeltaY;
            cy += stepY;
        }
        if (blocks(cx, cy))
            return false;
    }
    return true;
}

GameObject* Level::PickObject(Vector point)
{
    for (GameObject* object : mObjects)
    {
        Vector p = object->mPosition, s = object->mSize;
        if (p.x < point.x && point.x < p.x + s.x && p.y < point.y && point.y < p.y + s.y)
            return object;
    }
    return nullptr;
}

bool Level::IsFreeTile(int x, int y) const
{
    if (mImage == nullptr || x < 0 || y < 0 || x >= mImage->width || y >= mImage->height)
        return false;
    unsigned int c = Clr(x, y);
    return c != PixelBlack && c != PixelBrown && c != PixelBlue;
}

std::vector<IVec> Level::FreeTilesAround(IVec tile, size_t count) const
{
    std::vector<IVec> found;
    if (count == 0 || !IsFreeTile(tile.x, tile.y))
        return found;
    // The free tiles joined to the clicked one, met in rings of growing walking distance; a
    // few rings beyond the count are enough to find the nearest by straight distance.
    std::vector<IVec> reached{tile};
    std::vector<char> seen(static_cast<size_t>(mImage->width) * mImage->height, 0);
    seen[static_cast<size_t>(tile.y) * mImage->width + tile.x] = 1;
    const size_t enough = 4 * count + 8;
    for (size_t i = 0; i < reached.size() && reached.size() < enough; i++)
    {
        const IVec steps[4] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
        for (const IVec& step : steps)
        {
            IVec next(reached[i].x + step.x, reached[i].y + step.y);
            if (!IsFreeTile(next.x, next.y))
                continue;
            char& mark = seen[static_cast<size_t>(next.y) * mImage->width + next.x];
            if (mark != 0)
                continue;
            mark = 1;
            reached.push_back(next);
        }
    }
    auto nearer = [tile](const IVec& a, const IVec& b)
    {
        int da = (a.x - tile.x) * (a.x - tile.x) + (a.y - tile.y) * (a.y - tile.y);
        int db = (b.x - tile.x) * (b.x - tile.x) + (b.y - tile.y) * (b.y - tile.y);
        if (da != db)
            return da < db;
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    };
    std::stable_sort(reached.begin(), reached.end(), nearer);
    reached.resize(std::min(reached.size(), count));
    return reached;
}
