// The title screen: the game's name, "Start" and "Mute Music", and a line of controls along
// the bottom edge; Escape quits.
#pragma once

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
    void Draw() override;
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
};
