// The title screen: the game's name, "Start" and "Mute Music", and a line of controls along
// the bottom edge; Escape quits.
#pragma once

#include <vector>

#include "core/mathtypes.h"
#include "core/state.h"
#include "text/bmfont.h"

class OptionsState;
class LevelsState;

class IntroState : public State
{
public:
    explicit IntroState(System* system);
    ~IntroState() override;

    void Update(float seconds) override;
    // Draws the title once into the window and keeps it (render/layercache); later frames show
    // the kept picture until the window, a colour or the font changes (hover, mute).
    void Draw() override;
    // True while the kept picture is the one this frame would draw: it covers the window.
    bool CoversWindow() override;
    // The first time: opens what the command line asked for (--level, --edit) instead.
    void EnterState() override;
    void LeaveState() override {}
    // A press on "Start" starts play; on "Mute Music" toggles the music between 0 and 70; on
    // "Options" opens the options screen.
    void PointerDown(Pointer* pointer) override;
    void PointerUp(Pointer* pointer) override;
    // Hover colours: red over a control, white elsewhere; "Mute Music" away from the pointer is
    // drawn grey instead of white while the music is muted.
    void PointerMoved(Pointer* pointer) override;
    // Escape quits, Return starts play.
    void KeyDown(unsigned int modifiers, int key) override;
    void KeyUp(unsigned int modifiers, int key) override;

    // Centre points of the controls, from the current screen size.
    Vector GetStartPos();
    Vector GetMutePos();
    // Centre of "Options", below "Start" in the same font and size.
    Vector GetOptionsPos();
    // Centre of "Levels", below "Options" in the same font and size.
    Vector GetLevelsPos();
    // Loads the level the level state holds (level 1 at first) and switches to it.
    void GoToNextState();
    // Whether the music volume is 0 (by "Mute Music" or the options); read on every draw.
    bool MusicMuted();

    DfCompiledText mTitleText;
    DfCompiledText mStartText;
    DfCompiledText mMuteText;
    DfCompiledText mOptionsText;
    OptionsState* mOptions; // owned
    DfCompiledText mLevelsText;
    LevelsState* mLevels;         // owned: the Levels screen
    DfCompiledText mControlsText; // one line of the level screen's controls; not a control
    bool mOnMute;                 // the pointer was over "Mute Music" when it last moved

private:
    // Everything the picture is drawn from: window size, font page, every text's size, scale
    // and colour as drawn. A new text on the screen adds its own.
    void TitleKey(std::vector<float>* key);
    // Whether the cache still holds the picture drawn from this frame's key (filled in mKey).
    bool KeptIsCurrent();
    std::vector<float> mKey;      // this frame's, kept to avoid reallocation
    std::vector<float> mKeptKey;  // what the kept picture was drawn from, empty if none
    std::vector<float> mDrawnKey; // what the last frame drew without keeping it
    long mKeptCapture = -1;       // the cache's capture count when it was kept
};
