// The level world: the level picture and its tile map, the live objects, the countdown and the
// update cycle, and the queries the objects ask of it (collision, movement, sight, the objects
// of a kind). It needs no window and no GL: the level screen draws it and feeds it commands,
// and the level checker and the tests run it on its own.
#pragma once

#include <queue>
#include <utility>
#include <vector>

#include "core/mathtypes.h"
#include "game/world/levelevents.h"
#include "game/world/pathsearch.h"
#include "render/imageloader.h"

class Door;
class GameObject;
class Intruder;
class ObjectView;
class Playable;
class Secret;

enum
{
    StatusPlaying = 1,
    StatusFailed = 2,
    StatusWon = 3,
};

// Winning this level returns to the title screen instead of loading the next one.
const int kLastLevel = 2;

// The level's place in the window and the size of its tiles: the map is drawn shifted by the
// origin, and a tile is this many world units (and window pixels) square.
const int kMapLeft = 32;
const int kMapTop = 64;
const Vector kMapOrigin(static_cast<float>(kMapLeft), static_cast<float>(kMapTop));
const int kTileSize = 32;

// Pixel values of the level legend, read as little-endian words of R, G, B, A.
enum : unsigned int
{
    PixelUnitMask = 0xffffff00u,
    PixelUnit = 0xff058300u,
    PixelBlack = 0xff000000u,
    PixelRed = 0xff0000ffu,
    PixelBrown = 0xff002f55u,
    PixelOrange = 0xff0090ffu,
    PixelGreen = 0xff00ff00u,
    PixelMagenta = 0xfff115ffu,
    PixelBlue = 0xffff0000u,
    PixelCyan = 0xffffff2fu,
    PixelWhite = 0xffffffffu,
};

// The colours wall pieces and doors connect to: black, brown and blue.
bool AttachWall(unsigned int value);
// Only black is solid.
bool Solid(unsigned int value);

// The live objects of one kind, in the order of the live list (of T*, not owned): either a
// list the level made once for the current update, or one made for this caller alone.
template <class T> class ObjectList
{
public:
    typedef typename std::vector<T*>::const_iterator const_iterator;
    explicit ObjectList(const std::vector<T*>* shared) : mShared(shared) {}
    explicit ObjectList(std::vector<T*>&& own) : mShared(nullptr), mOwn(std::move(own)) {}

    const std::vector<T*>& Get() const { return mShared != nullptr ? *mShared : mOwn; }
    const_iterator begin() const { return Get().begin(); }
    const_iterator end() const { return Get().end(); }
    size_t size() const { return Get().size(); }

private:
    const std::vector<T*>* mShared; // not owned: the level's list for this update, or null
    std::vector<T*> mOwn;           // of T*, not owned
};

// Rules a player may switch on beyond the designed game (the options' Game section); every
// one off is the designed game. The level screen sets them when it loads a level.
struct Assists
{
    // An idle unit of the squad fires at the nearest intruder it can see within seven tiles,
    // without walking.
    bool squadReturnsFire = false;
    // An attack order follows its target instead of walking to where the target was.
    bool attackFollowsTarget = false;
    // A move order for several units sends each to a free tile of its own.
    bool spreadOnMove = false;

    bool Any() const { return squadReturnsFire || attackFollowsTarget || spreadOnMove; }
    bool All() const { return squadReturnsFire && attackFollowsTarget && spreadOnMove; }
};

class Level
{
public:
    // No level yet; reports go nowhere and objects draw nothing until the screen says where.
    Level();
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // One update of a level in play: countdown, ticks, moves, admission of spawned objects,
    // removal, and the report of an end. Does nothing once the level has ended.
    void Update(float seconds);

    // Appends to the live list at once (level loading, admission).
    void Spawn(GameObject* object);
    // Queues an object made during the ticks; it joins after the move phase. Takes ownership.
    void SpawnNext(GameObject* object);
    // An intruder touched a secret.
    void EndGame();

    // Reads "level<n>.png", prints its character picture and rebuilds every object. A picture
    // in the per-user folder that cannot be a level is reported and the shipped one is used.
    void LoadLevel(int level);
    // As LoadLevel, from a picture already decoded (owned from here on) instead of the file of
    // level n; the level checker loads the file it is given through it. The picture must pass
    // CanLoadLevelImage.
    void LoadLevelImage(int level, ImageData* image);
    // Whether LoadLevel would take the picture: 8-bit RGBA, within the loader's size limit.
    static bool CanLoadLevelImage(const ImageData* image);
    // The pixel value of tile (x, y), 0 outside the image.
    unsigned int Clr(int x, int y) const;
    // The atlas cell of the wall piece at (x, y), chosen by the neighbours it connects to.
    int GetWallIndex(int x, int y) const;
    // The atlas cell that tile (x, y) shows: a wall piece, outdoor ground or floor.
    int GetTileIndex(int x, int y) const;
    // Writes the six vertices (world units) and atlas coordinates of one map tile.
    void SetTile(int x, int y, Vector* vertices, Vector* texCoords) const;

    // Would the object be blocked with its top-left corner at position? push nudges it free.
    bool Collides(GameObject* object, Vector position, bool push);
    // Carries the object toward `to` in one-unit steps that slide along walls and doors.
    void MoveObject(GameObject* object, Vector from, Vector to);
    // Is the line between the points free of wall and door tiles?
    bool CanSee(Vector from, Vector to);
    // The first live object whose rectangle strictly contains the world point, or null.
    GameObject* PickObject(Vector point);
    // Whether a unit may stand on tile (x, y): on the map, and neither wall nor door.
    bool IsFreeTile(int x, int y) const;
    // Up to count free tiles joined to `tile` by free tiles, nearest first (by the distance of
    // their centres, then top row first, then left first), `tile` itself first; none when it
    // is not free. The spread of a move order for several units.
    std::vector<IVec> FreeTilesAround(IVec tile, size_t count) const;

    // The live units (intruders included), intruders, doors (entry doors included) and secrets,
    // each in the order of mObjects; the scans of the ticks and of the path search use them instead
    // of testing the class of every live object. While the kind index is up (Update's tick and move
    // phases, or an IndexScope) they are lists made once; otherwise every call makes its own list
    // from mObjects, so they are right whatever has changed mObjects meanwhile.
    ObjectList<Playable> Units();
    ObjectList<Intruder> Intruders();
    ObjectList<Door> Doors();
    ObjectList<Secret> Secrets();

    // Holds the kind index up for its lifetime: the lists above, and Collides, which then asks
    // only the doors (the game's other classes keep GameObject's Collides, which is false) and
    // objects of classes made outside the game. mObjects must not change while it lives; Update
    // holds one over its tick and move phases, where that is so by design. Tests and benchmarks
    // may hold one around world queries. Scopes do not nest.
    class IndexScope
    {
    public:
        explicit IndexScope(Level* level);
        ~IndexScope();
        IndexScope(const IndexScope&) = delete;
        IndexScope& operator=(const IndexScope&) = delete;

    private:
        Level* mLevel; // not owned
    };

    int mLevel = 0;
    ImageData* mImage = nullptr;           // owned
    std::vector<GameObject*> mObjects;     // of GameObject*, owned: the live objects
    std::vector<GameObject*> mDeadObjects; // of GameObject*, owned: out of play, not bullets
    float mTimeLeft;
    int mStatus = StatusPlaying;
    // Updates of this level that ran its ticks since it was loaded; read by the replay report.
    long mTicks = 0;
    std::queue<GameObject*> mSpawnQueue; // of GameObject*, owned
    // Who hears of what the objects do (not owned; never null: silent unless the screen sets
    // its own), and who draws the objects (not owned; null draws nothing).
    LevelEvents* mEvents;
    ObjectView* mView = nullptr;
    // What the player switched on beyond the designed rules; kept over level loads.
    Assists mAssists;

private:
    void DestroyObjects();
    // The first steps of a load: a fresh level state for level n, no objects, no picture.
    void ResetLevel(int level);
    // The scan of the picture: the echo of every pixel and the objects it makes.
    void BuildLevel();
    // Prints the echo of one pixel and creates its object.
    void LoadPixel(int x, int y);
    // OrientationHorizontal or OrientationVertical, or 0 when nothing attaches.
    int OrientDoor(int x, int y) const;

    // The kind index, made from mObjects by IndexScope (all of T*, not owned).
    void BuildIndex();
    // The doors' tile index of Collides, made by BuildIndex from the blockers.
    void IndexDoorTiles();
    bool mIndexed = false;                           // an IndexScope is alive
    const GameObject* const* mIndexedData = nullptr; // mObjects' storage and size when it was
    size_t mIndexedSize = 0;                         // made, checked when the scope ends
    std::vector<Playable*> mIndexUnits;
    std::vector<Intruder*> mIndexIntruders;
    std::vector<Door*> mIndexDoors;
    std::vector<Secret*> mIndexSecrets;
    std::vector<GameObject*> mIndexBlockers; // what Collides asks: doors, unknown classes
    // The doors of the index by their tile (row by row over mIndexGridWidth x mIndexGridHeight;
    // null where there is none), when every blocker is a door of the game's own classes on a
    // tile of its own: such a door blocks only points inside its tile, so Collides asks one.
    // Doors do not move while an update runs. Empty when some blocker is not such a door.
    std::vector<Door*> mIndexDoorTiles; // of Door*, not owned
    int mIndexGridWidth = 0;
    int mIndexGridHeight = 0;
    // The blockers (not owned) and their places when mIndexDoorTiles was made, to tell when it
    // still holds; and how many blockers of the index are not of the game's door classes.
    std::vector<std::pair<GameObject*, Vector>> mIndexDoorPlaces;
    size_t mIndexForeignBlockers = 0;
    // The live list the kind lists were sorted from (of GameObject*, not owned), and the count
    // of destroyed objects then (gameobject_CountDestroyed); mIndexSorted once there is one.
    std::vector<GameObject*> mIndexSortedObjects;
    unsigned long mIndexSortedDestroyed = 0;
    bool mIndexSorted = false;
    SilentLevelEvents mSilence;
};
