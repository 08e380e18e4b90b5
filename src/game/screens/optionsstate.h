// The options screen, reached from the title: music and effects volumes, applied as they move,
// the pause-on-focus-loss switch, full screen (applied at once), the assists (rules beyond the
// designed game, each off by default), and Back, which saves them to the options file.
#pragma once

#include "audio/sound.h"
#include "core/mathtypes.h"
#include "gui/guistate.h"

class AbsoluteLayout;
class CBTextButton;
class CheckBox;
class Slider;
class TextLabel;
class WidgetRoot;
class Widget;

class OptionsState : public GuiState
{
public:
    // Builds the widgets (owned by the collector); back is the screen Back returns to.
    OptionsState(System* system, State* back);

    // Takes the volumes from the sound system and the switch from the options, and puts the
    // keyboard focus on the music slider.
    void EnterState() override;
    // The widgets, then a red frame around the control that has the keyboard focus.
    void Draw() override;
    // Presses also move the keyboard focus to the control pressed.
    void PointerDown(Pointer* pointer) override;
    // Hover colours: a control's text turns red under the pointer.
    void PointerMoved(Pointer* pointer) override;
    // Tab and shift+Tab (or up and down) move the focus, left and right move a focused slider
    // by 5, Return and Space press the focused check box or button; Escape is Back.
    void KeyDown(unsigned int modifiers, int key) override;
    // Saves the settings to the options file and returns to the title.
    void OnBack() override;

    // Where each control lies, for the tests that drive the screen like a player.
    Rectangle GetMusicRect() const;
    Rectangle GetEffectsRect() const;
    Rectangle GetPauseRect() const;
    Rectangle GetFullscreenRect() const;
    // The assists' check boxes: 0 squad returns fire, 1 attacks follow, 2 spread on a move.
    Rectangle GetAssistRect(int assist) const;
    Rectangle GetBackRect() const;

    Slider* mMusic; // owned by the collector, as every widget below
    Slider* mEffects;
    CheckBox* mPauseOnFocusLoss;
    CheckBox* mFullscreen; // beside the pause switch; saved as Video_Fullscreen
    // The assists' check boxes, in the order of GetAssistRect, and their options keys.
    static const int kAssistCount = 3;
    CheckBox* mAssists[kAssistCount];
    CBTextButton* mBack;
    int mFocus; // index into the focus order: music, effects, the check boxes, Back

private:
    static void MusicChanged(void* self, int value);
    static void EffectsChanged(void* self, int value);
    static void BackPressed(void* self);
    static void FullscreenChanged(void* self, int checked);
    // Places every control from the window size.
    void Place();
    void SetFocusIndex(int index);
    // The control under a window point in the focus order, or -1.
    int ControlAt(Vector point) const;
    Rectangle RectOf(int index) const;

    State* mBackState; // not owned: the title
    WidgetRoot* mRoot;
    AbsoluteLayout* mLayout;
    TextLabel* mHeading;
    TextLabel* mAssistsHeading; // "Assists", over the assists' check boxes
    SoundSampleRef mPreview;    // played while the effects volume moves, so it can be judged
    double mLastPreview;        // seconds, when the preview last played
};
