// The level screen: the level image and its objects, the countdown, the update cycle, the
// world queries (collision, movement, sight), the view and the player's commands.
#pragma once

#include <queue>
#include <utility>
#include <vector>

#include "audio/sound.h"
#include "core/mathtypes.h"
#include "core/state.h"
#include "render/imageloader.h"
#include "render/resources.h"
#include "text/bmfont.h"

class Door;
class GameObject;
class Intruder;
class LevelEffects;
class Playable;
class Pointer;
class Secret;

enum
{
    StatusPlaying = 1,
    StatusFailed = 2,
    StatusWon = 3,
};

// Winning this level returns to the title screen instead of loading the next one.
const int kLastLevel = 2;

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

class GameState : public State
{
public:
    // Loads the atlas, background, font texts and sounds, and starts the music; no level yet.
    explicit GameState(System* system);
    ~GameState() override;

    // One level update: countdown, ticks, moves, admission of spawned objects, removal.
    void Update(float seconds) override;
    void Draw() override;
    // True while a level is loaded and the background is opaque: the background and the map
    // then paint every pixel of the window.
    bool CoversWindow() override;
    // What Draw paints over the level in window pixels: the HUD line, the pause banner, the
    // selection box and the end message (the last step of Draw).
    void DrawOverlay();
    void EnterState() override {}
    void LeaveState() override {}
    void PointerDown(Pointer* pointer) override;
    void PointerUp(Pointer* pointer) override;
    void PointerMoved(Pointer* pointer) override;
    void KeyDown(unsigned int modifiers, int key) override;
    void KeyUp(unsigned int modifiers, int key) override;
    // Losing focus pauses a level in play, unless the options say Game_PauseOnFocusLoss=0.
    void FocusChanged(bool hasFocus) override;

    // Appends to the live list at once (level loading, admission).
    void Spawn(GameObject* object);
    // Queues an object made during the ticks; it joins after the move phase. Takes ownership.
    void SpawnNext(GameObject* object);
    // An intruder touched a secret.
    void EndGame();

    // Reads "level<n>.png", prints its character picture and rebuilds every object.
    void LoadLevel(int level);
    // As LoadLevel, from a picture already decoded (owned from here on) instead of the file of
    // level n; the level checker loads the file it is given through it. The picture must pass
    // CanLoadLevelImage.
    void LoadLevelImage(int level, ImageData* image);
    // Whether LoadLevel would take the picture: 8-bit RGBA, within the loader's size limit.
    static bool CanLoadLevelImage(const ImageData* image);
    // The pixel value of tile (x, y), 0 outside the image.
    unsigned int Clr(int x, int y) const;
    int GetWallIndex(int x, int y) const;
    int GetTileIndex(int x, int y) const;
    // Writes the six vertices and texture coordinates of one map tile.
    void SetTile(int x, int y, Vector* vertices, Vector* texCoords) const;

    // Would the object be blocked with its top-left corner at position? push nudges it free.
    bool Collides(GameObject* object, Vector position, bool push);
    // Carries the object toward `to` in one-unit steps that slide along walls and doors.
    void MoveObject(GameObject* object, Vector from, Vector to);
    // Is the line between the points free of wall and door tiles?
    bool CanSee(Vector from, Vector to);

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
        explicit IndexScope(GameState* game);
        ~IndexScope();
        IndexScope(const IndexScope&) = delete;
        IndexScope& operator=(const IndexScope&) = delete;

    private:
        GameState* mGame; // not owned
    };

    // Replaces the selection by the selectable units whose centres lie inside the world box.
    void SelectPlayables(Vector min, Vector max);
    // The first live object whose rectangle strictly contains the world point, or null.
    GameObject* PickObject(Vector point);

    int mLevel;
    ImageData* mImage; // owned
    TexRef mTilesTexture;
    TexRef mBackgroundTexture;
    std::vector<GameObject*> mObjects;     // of GameObject*, owned: the live objects
    std::vector<GameObject*> mDeadObjects; // of GameObject*, owned: out of play, not bullets
    std::vector<Playable*> mSelection;     // of Playable*, not owned
    int mPressActive;
    Vector mPressStart;
    Pointer* mPressPointer; // not owned; compared by identity only (may be deleted already)
    Vector mPressPosition;  // live position of the tracked press, for the selection box
    DfCompiledText mHudText;
    DfCompiledText mMessageText;
    float mTimeLeft;
    int mStatus;
    // Updates of this level that ran its ticks since it was loaded; read by the replay report.
    long mTicks = 0;
    SoundSampleRef mShotSound;
    SoundSampleRef mDoorSound;
    std::queue<GameObject*> mSpawnQueue; // of GameObject*, owned
    // Particles and the sounds beyond the shot and the door: what the objects report is shown
    // and heard here, and nothing here feeds back into the level. Owned.
    LevelEffects* mEffects;
    // The player holds the level still (Space, or the window losing focus): Update does
    // nothing, while drawing and commands go on. Only a level in play pauses; LoadLevel clears
    // it.
    bool mPaused;
    DfCompiledText mPauseText;     // "Paused"
    DfCompiledText mPauseHintText; // how to resume
    DfCompiledText mEndHintText;   // what a click does after the end of a level

private:
    void DestroyObjects();
    // The first steps of a load: a fresh level state for level n, no objects, no picture.
    void ResetLevel(int level);
    // The scan of the picture: the echo of every pixel and the objects it makes.
    void BuildLevel();
    // The banner over the map while paused, in window pixels.
    void DrawPauseBanner();
    // The end-of-level message with its hint line on a dark panel; t is the whole seconds left.
    void DrawEndMessage(int t);
    // Prints the echo of one pixel and creates its object.
    void LoadPixel(int x, int y);
    // OrientationHorizontal or OrientationVertical, or 0 when nothing attaches.
    int OrientDoor(int x, int y) const;
    std::vector<Vector> mTileVertices; // per-frame tile geometry, kept to avoid reallocation
    std::vector<Vector> mTileTexCoords;
    // Draws the background and the map (the bottom layers) into the current framebuffer.
    void DrawBottomLayers(bool mapOpaque, int columns, int rows);
    // What the kept bottom layers were drawn from (textures, their uploads, the window size and
    // every visible tile), empty while none are kept; compared every frame.
    std::vector<unsigned long> mKeptLayersKey;
    std::vector<unsigned long> mLayersKey; // this frame's, kept to avoid reallocation

    // The kind index, made from mObjects by IndexScope (all of T*, not owned).
    void BuildIndex();
    bool mIndexed;                         // an IndexScope is alive
    const GameObject* const* mIndexedData; // mObjects' storage and size when it was made,
    size_t mIndexedSize;                   // checked when the scope ends
    std::vector<Playable*> mIndexUnits;
    std::vector<Intruder*> mIndexIntruders;
    std::vector<Door*> mIndexDoors;
    std::vector<Secret*> mIndexSecrets;
    std::vector<GameObject*> mIndexBlockers; // what Collides asks: doors, unknown classes
};
