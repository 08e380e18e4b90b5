// The level screen: it owns the level world, draws it with the HUD and its messages, turns the
// player's pointer and keys into orders, pauses, and shows and plays what the world reports.
#pragma once

#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/mathtypes.h"
#include "core/state.h"
#include "game/world/level.h"
#include "render/imageloader.h"
#include "render/resources.h"
#include "text/bmfont.h"

class GameObject;
class ObjectPainter;
class Playable;
class Pointer;
class LevelEffects;

class GameState : public State
{
public:
    // Loads the atlas, background, font texts and sounds, and starts the music; no level yet.
    explicit GameState(System* system);
    ~GameState() override;

    // One update of the level screen: nothing while paused; otherwise the effects age by one
    // tick and the world runs one update (countdown, ticks, moves, admission, removal).
    void Update(float seconds) override;
    void Draw() override;
    // The level without the HUD and the messages: background, map, markers, objects and
    // particles. Draw's first part; the editor shows the level it edits with it. True when the
    // bottom layers were shown from the kept picture (render/layercache).
    bool DrawScene();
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

    // The world's, under the level screen's names: see Level.
    void Spawn(GameObject* object) { mWorld.Spawn(object); }
    void SpawnNext(GameObject* object) { mWorld.SpawnNext(object); }
    void EndGame() { mWorld.EndGame(); }
    // Loads the level into the world, and drops the selection, the tracked press, the pause
    // and the effects of the level before.
    void LoadLevel(int level);
    // Plays a level picture that is not one of the designed ones (owned from here on; it must
    // pass CanLoadLevelImage): name is what the HUD shows, back the screen that Escape and a
    // click after a win return to (the title when null), progressKey what a win marks in the
    // progress ("" marks nothing). A loss plays it again.
    void PlayPicture(const std::string& name, ImageData* picture, State* back,
                     const std::string& progressKey);
    // Plays shipped level n as LoadLevel does, except that Escape and a click after a win go
    // back to the screen given instead of on through the designed order.
    void PlayShippedLevel(int level, State* back);
    // Whether the level in play is a picture given to PlayPicture.
    bool PlaysPicture() const { return mPlayPicture != nullptr; }
    // The designed level that the title's "Start" plays: the last one played, 1 at first.
    int StartLevel() const { return mStartLevel; }
    void LoadLevelImage(int level, ImageData* image);
    static bool CanLoadLevelImage(const ImageData* image)
    {
        return Level::CanLoadLevelImage(image);
    }
    unsigned int Clr(int x, int y) const { return mWorld.Clr(x, y); }
    int GetWallIndex(int x, int y) const { return mWorld.GetWallIndex(x, y); }
    int GetTileIndex(int x, int y) const { return mWorld.GetTileIndex(x, y); }
    void SetTile(int x, int y, Vector* vertices, Vector* texCoords) const
    {
        mWorld.SetTile(x, y, vertices, texCoords);
    }
    bool Collides(GameObject* object, Vector position, bool push)
    {
        return mWorld.Collides(object, position, push);
    }
    void MoveObject(GameObject* object, Vector from, Vector to)
    {
        mWorld.MoveObject(object, from, to);
    }
    bool CanSee(Vector from, Vector to) { return mWorld.CanSee(from, to); }

    // Replaces the selection by the selectable units whose centres lie inside the world box.
    void SelectPlayables(Vector min, Vector max);
    // The first live object whose rectangle strictly contains the world point, or null.
    GameObject* PickObject(Vector point);

    // The level world this screen shows and commands, owned. Declared first: the members
    // below refer into it.
    Level mWorld;
    // The world's state under the names the level screen has always given it; its callers
    // (the HUD, the commands, the title screen, the replay report) read them here.
    int& mLevel;
    ImageData*& mImage; // owned by the world
    TexRef mTilesTexture;
    TexRef mBackgroundTexture;
    std::vector<GameObject*>& mObjects;     // the world's live objects
    std::vector<GameObject*>& mDeadObjects; // the world's objects out of play
    std::vector<Playable*> mSelection;      // of Playable*, not owned
    int mPressActive;
    Vector mPressStart;
    Pointer* mPressPointer; // not owned; compared by identity only (may be deleted already)
    Vector mPressPosition;  // live position of the tracked press, for the selection box
    DfCompiledText mHudText;
    DfCompiledText mMessageText;
    float& mTimeLeft;
    int& mStatus;
    long& mTicks;
    SoundSampleRef mShotSound;
    SoundSampleRef mDoorSound;
    std::queue<GameObject*>& mSpawnQueue; // the world's
    // Particles and the sounds beyond the shot and the door: what the objects report is shown
    // and heard here, and nothing here feeds back into the level.
    std::unique_ptr<LevelEffects> mEffects;
    // The player holds the level still (Space, or the window losing focus): Update does
    // nothing, while drawing and commands go on. Only a level in play pauses; LoadLevel clears
    // it.
    bool mPaused;
    DfCompiledText mPauseText;     // "Paused"
    DfCompiledText mPauseHintText; // how to resume
    DfCompiledText mEndHintText;   // what a click does after the end of a level

private:
    // What the screen plays beyond the designed order: the picture given to PlayPicture (owned,
    // null while a designed level plays) with its name, where Escape and a won level go back
    // to (not owned; null: the designed title and order), and the key a win marks.
    ImageData* mPlayPicture = nullptr;
    std::string mPlayName;
    State* mBackState = nullptr;
    std::string mProgressKey;
    bool mProgressMarked = false; // the win of the level in play is in the progress already
    int mStartLevel = 1;
    // Loads again what is in play (a loss): the picture, or the shipped level.
    void Restart();
    // Drops the picture given to PlayPicture.
    void ForgetPicture();
    // The pictures of the objects (the world's view) and what turns the world's reports into
    // sounds and effects; both owned, both handed to the world.
    std::unique_ptr<ObjectPainter> mPainter;
    std::unique_ptr<LevelEvents> mReactions;
    // The banner while paused, in window pixels: beside the HUD line drawn at hudAt (the left
    // end of its baseline), above the map.
    void DrawPauseBanner(Vector hudAt);
    // The end-of-level message with its hint line on a dark panel; t is the whole seconds left.
    void DrawEndMessage(int t);
    // What a load leaves behind on the screen (selection, press, pause and effects), and the
    // assists read again from the options.
    void ForgetLevel();
    std::vector<Vector> mTileVertices; // per-frame tile geometry, kept to avoid reallocation
    std::vector<Vector> mTileTexCoords;
    // Draws the background and the map (the bottom layers) into the current framebuffer.
    void DrawBottomLayers(bool mapOpaque, int columns, int rows);
    // Draws what moves over the bottom layers: markers, objects and particles.
    void DrawMoving();
    // DrawOverlay; over the kept layers, the HUD line is left in the window while it is there.
    void DrawOverlay(bool overKept);
    // What the kept bottom layers were drawn from (textures, their uploads, the window size and
    // every visible tile), empty while none are kept; compared every frame.
    std::vector<unsigned long> mKeptLayersKey;
    std::vector<unsigned long> mLayersKey; // this frame's, kept to avoid reallocation
    long mKeptCapture = -1;                // the cache's capture count when they were kept
};
