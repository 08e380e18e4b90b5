// The application core: owns the resource manager, the two game states, the input queues and
// the live pointers, and drives the current state once per frame.
#pragma once

#include <map>
#include <queue>
#include <string>
#include <vector>

#include "core/state.h"
#include "render/resources.h"

class Pointer;
class ReplayRecorder;
class System;

// Makes one of the game's screens for the System that will own it.
typedef State* (*ScreenMaker)(System* system);

// The two screens System::SurfaceCreated makes. The program's entry supplies them, so that the
// engine never names the game.
struct ScreenMakers
{
    ScreenMaker level = nullptr; // made first: its constructor loads textures and starts the music
    ScreenMaker title = nullptr; // made second; the first state to become current
    // The pictures the two screens load before the first frame, in the order they load them:
    // the program decodes them ahead while its window opens. Optional; a name left out is only
    // decoded later.
    std::vector<std::string> firstImages;
};

// One queued pointer event.
struct touch_event
{
    int id;      // the mouse is always 0
    int type;    // 1 down, 2 up, anything else a move
    int x;       // window pixel column
    int y;       // window pixel row
    double time; // clock when queued; nothing reads it
};

// One queued key event.
struct key_event
{
    int down; // 1 press, 0 release
    int key;  // program key code; 0 is an unmapped key and is still delivered
};

class System
{
public:
    // Builds the resource manager (and the sound system), reads the options file and applies
    // the two volumes; called once by main before any window exists.
    System();
    ~System();

    Resources* GetResources() { return &mResources; }
    State* GetState() { return mCurrentState; }

    // Called once the window and GL context exist: builds the two states with mScreenMakers
    // (both must be set), the level state first, and then the programs.
    void SurfaceCreated();
    // Viewport, pixel projection and premultiplied blending for a surface size.
    void SurfaceChanged(int width, int height);
    // Delivers the queued input, advances the current state by the measured time step,
    // performs a pending switch. A recorder, when set, is told the step first.
    void Update();
    // The same with a given step instead of the clock's: a replay's recorded steps.
    void Advance(float step);
    void DrawFrame();
    void HandleEvents();

    // Queue only; the event pump calls these.
    void TouchEvent(int id, int type, int x, int y);
    void KeyDown(int key);
    void KeyUp(int key);
    // Records only: the window gained (1) or lost (0) what the bits of `what` name (FocusInput,
    // FocusShown); the event translation calls it for the window's active events. The next
    // HandleEvents tells the current state when the window's focus as a whole has changed.
    void FocusEvent(int gained, unsigned int what);
    enum
    {
        FocusInput = 1, // the window receives the keyboard
        FocusShown = 2, // the window is not iconified
    };

    // Requests a switch: at once when no state is current, else after the next Update.
    void ChangeState(State* state);

    std::string GetUserIdToken();
    std::string GetUserId();

    Resources mResources;
    std::queue<touch_event> mTouchEvents;
    std::queue<key_event> mKeyEvents;
    State* mPreviousState; // written at each switch; nothing reads it
    State* mGameState;     // owned: the level state
    State* mIntroState;    // owned: the title state
    unsigned int mModifiers;
    std::map<int, Pointer*> mPointers; // by id, owned
    double mLastTime;
    State* mCurrentState; // not owned
    State* mNextState;    // not owned
    unsigned int mFocus;  // Focus* bits the window has, as the queued focus events tell
    bool mFocusDelivered; // whether the states were last told the window has focus
    // Not owned; set by the entry for "--record", null otherwise: told every queued event
    // and every frame's step.
    ReplayRecorder* mRecorder;
    // Set by whoever builds the System before the first SurfaceCreated; none by default.
    ScreenMakers mScreenMakers;
};
