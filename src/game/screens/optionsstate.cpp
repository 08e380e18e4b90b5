// The options screen: widgets placed from the window size, live volumes, keyboard focus and the
// save to the options file on Back.
#include "game/screens/optionsstate.h"

#include <algorithm>

#include "app/system.h"
#include "app/window.h"
#include "core/options.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "gui/checkbox.h"
#include "gui/controls.h"
#include "gui/layouts.h"
#include "gui/slider.h"
#include "render/drawing.h"

namespace
{
// Sizes in window pixels and text scales over the font's size; the title's controls use 0.07
// to 0.08, the widgets somewhat less, so that the captions fit their controls.
const float kHeadingScale = 0.1f;
// Shared by the sliders, the check boxes and the Back button.
const float kControlScale = 0.055f;
const float kWidth = 640.0f;
const float kSliderHeight = 64.0f;
const int kStep = 5; // percent per arrow key
// The shortest gap between two preview shots while the effects slider moves.
const double kPreviewSeconds = 0.15;
const Color kWhite(1, 1, 1, 1);
const Color kRed(1, 0, 0, 1);

// The keyboard order from top to bottom, also used to index the table in RectOf. With three
// assists FocusBack is 7 and FocusCount 8. A new assist moves these by itself, but the widget
// lists in the constructor and RectOf name each box.
enum
{
    FocusMusic,
    FocusEffects,
    FocusPause,
    FocusFullscreen,
    FocusFirstAssist,
    FocusBack = FocusFirstAssist + OptionsState::kAssistCount,
    FocusCount
};

// The assists: their captions and the keys of the options' Game section, in screen order.
struct AssistSetting
{
    const char* caption;
    // Used both to read the switch in EnterState and to store it in OnBack, so changing it drops
    // the player's saved choice.
    const char* key;
};
const AssistSetting kAssistSettings[OptionsState::kAssistCount] = {
    {"Squad returns fire", "SquadReturnsFire"},
    {"Attacks follow their target", "AttackFollowsTarget"},
    {"Units spread out on a move", "SpreadOnMove"},
};
// Rows of the assists' group below the pause switch, in window pixels.
const float kCheckHeight = 40.0f;
// Four pixels more than the row height, so neighbouring boxes never overlap for ControlAt.
const float kCheckSpacing = 44.0f;
const float kAssistsScale = 0.06f;
// The full-screen switch shares the pause switch's row, at its right end.
const float kFullscreenWidth = 200.0f;

bool Inside(Rectangle r, Vector p)
{
    return p.x >= r.position.x && p.y >= r.position.y && p.x <= r.position.x + r.size.x &&
           p.y <= r.position.y + r.size.y;
}

void SetSliderColor(Slider* s, Color c)
{
    s->compiledText.SetColor(c.r, c.g, c.b, c.a);
}

void SetCheckColor(CheckBox* b, Color c)
{
    // The caption and the box hold separate colours; both have to change for the whole control to
    // light up.
    b->compiledText.SetColor(c.r, c.g, c.b, c.a);
    b->boxColor = c;
}
} // namespace

// The widgets are made, handed to the collector, added to the layout and only then placed. The -1
// in mLastPreview means that no preview has played yet.
OptionsState::OptionsState(System* system, State* back)
    : GuiState(system), mFocus(FocusMusic), mBackState(back), mLastPreview(-1)
{
    SoundSystem* sound = Resources::I->mSoundSystem;
    mPreview = sound->LoadSample("shoot2.wav");
    mRoot = new WidgetRoot;
    mLayout = new AbsoluteLayout;
    mHeading = new TextLabel("Options");
    mHeading->SetTextScale(kHeadingScale);
    // Both sliders start at the volumes in force. Their callbacks are static functions that
    // receive this as their first argument.
    mMusic = new Slider(0, 100, sound->GetMusicVolume(), "Music",
                        util::Callback<void(int)>(&OptionsState::MusicChanged, this));
    mEffects = new Slider(0, 100, sound->GetSampleVolume(), "Effects",
                          util::Callback<void(int)>(&OptionsState::EffectsChanged, this));
    mMusic->SetTextScale(kControlScale);
    mEffects->SetTextScale(kControlScale);
    // An empty callback: this switch and the assists are only read when the screen is left, and
    // EnterState replaces the initial value given here.
    mPauseOnFocusLoss =
        new CheckBox("Pause when the window loses focus", true, util::Callback<void(int)>());
    mPauseOnFocusLoss->SetTextScale(kControlScale);
    mFullscreen = new CheckBox("Full screen", false,
                               util::Callback<void(int)>(&OptionsState::FullscreenChanged, this));
    mFullscreen->SetTextScale(kControlScale);
    mAssistsHeading = new TextLabel("Assists");
    mAssistsHeading->SetTextScale(kAssistsScale);
    for (int i = 0; i < kAssistCount; i++)
    {
        mAssists[i] = new CheckBox(kAssistSettings[i].caption, false, util::Callback<void(int)>());
        mAssists[i]->SetTextScale(kControlScale);
    }
    mBack = new CBTextButton("Back", util::Callback<void()>(&OptionsState::BackPressed, this));
    mBack->SetTextScale(kControlScale);
    // Each widget created above must be listed, since the collector is what owns them.
    collector.widgets = {mRoot,       mLayout,           mHeading,    mMusic,
                         mEffects,    mPauseOnFocusLoss, mFullscreen, mAssistsHeading,
                         mAssists[0], mAssists[1],       mAssists[2], mBack};

    mRoot->setContent(mLayout);
    // The children go in with empty rectangles; Place looks them up by pointer and gives them
    // their real ones.
    Rectangle none(Vector(0, 0), Vector(0, 0));
    mLayout->addChild(mHeading, none);
    mLayout->addChild(mMusic, none);
    mLayout->addChild(mEffects, none);
    mLayout->addChild(mPauseOnFocusLoss, none);
    mLayout->addChild(mFullscreen, none);
    mLayout->addChild(mAssistsHeading, none);
    for (CheckBox* box : mAssists)
        mLayout->addChild(box, none);
    mLayout->addChild(mBack, none);
    root = mRoot;
    Place();
}

void OptionsState::Place()
{
    // Runs at construction and at each entry, so a new window size is taken up on entering. Only
    // the heading and the top of the music slider scale with the height; the rest follows at fixed
    // pixel distances. A window 1600 by 1000 gives left 480, music at 320, effects at 416 and the
    // pause switch at 512.
    Vector s = Platform::GetSize();
    float left = (s.x - kWidth) / 2;
    mLayout->setChildPosition(mHeading, Vector(0, s.y * 0.12f));
    mLayout->setChildSize(mHeading, Vector(s.x, 100));
    mLayout->setChildPosition(mMusic, Vector(left, s.y * 0.32f));
    mLayout->setChildSize(mMusic, Vector(kWidth, kSliderHeight));
    mLayout->setChildPosition(mEffects, Vector(left, s.y * 0.32f + 96));
    mLayout->setChildSize(mEffects, Vector(kWidth, kSliderHeight));
    mLayout->setChildPosition(mPauseOnFocusLoss, Vector(left, s.y * 0.32f + 192));
    mLayout->setChildSize(mPauseOnFocusLoss, Vector(kWidth - kFullscreenWidth, 48));
    mLayout->setChildPosition(mFullscreen,
                              Vector(left + kWidth - kFullscreenWidth, s.y * 0.32f + 192));
    mLayout->setChildSize(mFullscreen, Vector(kFullscreenWidth, 48));
    // The assists' group under the pause switch, then Back.
    float assists = s.y * 0.32f + 248;
    mLayout->setChildPosition(mAssistsHeading, Vector(left, assists));
    mLayout->setChildSize(mAssistsHeading, Vector(kWidth, 36));
    for (int i = 0; i < kAssistCount; i++)
    {
        mLayout->setChildPosition(mAssists[i], Vector(left, assists + 36 + kCheckSpacing * i));
        mLayout->setChildSize(mAssists[i], Vector(kWidth, kCheckHeight));
    }
    // The 3 equals kAssistCount: 36 + 132 + 16 puts Back 184 pixels below the top of the assists'
    // heading.
    mLayout->setChildPosition(mBack,
                              Vector((s.x - 240) / 2, assists + 36 + kCheckSpacing * 3 + 16));
    mLayout->setChildSize(mBack, Vector(240, 64));
}

Rectangle OptionsState::RectOf(int index) const
{
    // The order must match the focus enum. The index is not checked, so it has to lie between 0
    // and FocusCount - 1.
    Widget* widgets[FocusCount] = {mMusic,      mEffects,    mPauseOnFocusLoss, mFullscreen,
                                   mAssists[0], mAssists[1], mAssists[2],       mBack};
    return mLayout->getChildRectangle(widgets[index]);
}

Rectangle OptionsState::GetMusicRect() const
{
    return RectOf(FocusMusic);
}

Rectangle OptionsState::GetEffectsRect() const
{
    return RectOf(FocusEffects);
}

Rectangle OptionsState::GetPauseRect() const
{
    return RectOf(FocusPause);
}

Rectangle OptionsState::GetFullscreenRect() const
{
    return RectOf(FocusFullscreen);
}

Rectangle OptionsState::GetAssistRect(int assist) const
{
    // Valid for 0 to kAssistCount - 1; the next number would already be Back's rectangle.
    return RectOf(FocusFirstAssist + assist);
}

Rectangle OptionsState::GetBackRect() const
{
    return RectOf(FocusBack);
}

void OptionsState::EnterState()
{
    SoundSystem* sound = Resources::I->mSoundSystem;
    // The sliders show what is set now, without calling back: entering applies nothing and
    // plays no preview.
    Slider* sliders[] = {mMusic, mEffects};
    int values[] = {sound->GetMusicVolume(), sound->GetSampleVolume()};
    for (int i = 0; i < 2; ++i)
    {
        // The callback is saved before it is cleared and restored afterwards, or the slider would
        // no longer change the volume.
        util::Callback<void(int)> callback = sliders[i]->callback;
        sliders[i]->callback = util::Callback<void(int)>();
        sliders[i]->SetPercentage(values[i]);
        sliders[i]->callback = callback;
    }
    // The default, true, has to agree with the one OnBack passes when it stores the switch.
    mPauseOnFocusLoss->checked = options_GameSwitch("PauseOnFocusLoss", true);
    // What the window is now (F11 may have switched it); without one, what the options say.
    Window* window = window_Active();
    mFullscreen->checked = window != nullptr
                               ? window->IsFullscreen()
                               : Options.GetSection("Video")->GetInt("Fullscreen", 0) != 0;
    for (int i = 0; i < kAssistCount; i++)
        mAssists[i]->checked = options_GameSwitch(kAssistSettings[i].key, false);
    Place();
    SetFocusIndex(FocusMusic);
    // Hover colours otherwise change only when the pointer moves, so the red left from the last
    // visit is cleared here.
    SetSliderColor(mMusic, kWhite);
    SetSliderColor(mEffects, kWhite);
    SetCheckColor(mPauseOnFocusLoss, kWhite);
    SetCheckColor(mFullscreen, kWhite);
    for (CheckBox* box : mAssists)
        SetCheckColor(box, kWhite);
    mBack->SetTextColor(kWhite);
    mBack->pressed = false;
}

void OptionsState::SetFocusIndex(int index)
{
    // The remainder of a negative number is negative in C++, hence the second step: from music, -1
    // becomes 7, which is Back, and 8 wraps to 0.
    mFocus = (index % FocusCount + FocusCount) % FocusCount;
    // Only the sliders receive the widget focus. For the check boxes and Back it is cleared, and
    // KeyDown acts on mFocus instead.
    if (mFocus == FocusMusic)
        mRoot->SetFocus(mMusic);
    else if (mFocus == FocusEffects)
        mRoot->SetFocus(mEffects);
    else
        mRoot->SetFocus(nullptr);
}

int OptionsState::ControlAt(Vector point) const
{
    // Edges count as inside, and the first match wins: on the edge shared by the pause and
    // full-screen switches the pause switch is chosen.
    for (int i = 0; i < FocusCount; ++i)
        if (Inside(RectOf(i), point))
            return i;
    return -1;
}

void OptionsState::Draw()
{
    GuiState::Draw();
    Rectangle r = RectOf(mFocus);
    // The focus frame sits outside the control, clear of the button's plate and the slider's
    // own green outline.
    int grow = mFocus == FocusBack ? 16 : 6;
    // Two nested outlines make a thicker frame. For a slider at x 320 and 640 wide, the outer one
    // starts at 314 and is 652 wide, the inner one at 315 and is 650 wide.
    for (int inset = 0; inset < 2; ++inset)
        DrawRect(static_cast<int>(r.position.x) - grow + inset,
                 static_cast<int>(r.position.y) - grow + inset,
                 static_cast<int>(r.size.x) + 2 * (grow - inset),
                 static_cast<int>(r.size.y) + 2 * (grow - inset), kRed);
}

void OptionsState::PointerDown(Pointer* pointer)
{
    // The focus moves before the widget sees the press; a press beside all controls leaves it
    // where it was.
    int control = ControlAt(pointer->position);
    if (control >= 0)
        SetFocusIndex(control);
    GuiState::PointerDown(pointer);
}

void OptionsState::PointerMoved(Pointer* pointer)
{
    GuiState::PointerMoved(pointer);
    int control = ControlAt(pointer->position);
    // Every control is coloured on each move, so the one just left turns white again; over empty
    // space the index is -1 and all are white.
    SetSliderColor(mMusic, control == FocusMusic ? kRed : kWhite);
    SetSliderColor(mEffects, control == FocusEffects ? kRed : kWhite);
    SetCheckColor(mPauseOnFocusLoss, control == FocusPause ? kRed : kWhite);
    SetCheckColor(mFullscreen, control == FocusFullscreen ? kRed : kWhite);
    for (int i = 0; i < kAssistCount; i++)
        SetCheckColor(mAssists[i], control == FocusFirstAssist + i ? kRed : kWhite);
    mBack->SetTextColor(control == FocusBack ? kRed : kWhite);
}

void OptionsState::KeyDown(unsigned int modifiers, int key)
{
    bool shift = (modifiers & 1) != 0;
    // Null when the focus is on a check box or on Back, where left and right then do nothing.
    Slider* slider = mFocus == FocusMusic ? mMusic : mFocus == FocusEffects ? mEffects : nullptr;
    switch (key)
    {
    case Platform::KeyEscape:
        OnBack();
        break;
    case Platform::KeyTab:
        SetFocusIndex(mFocus + (shift ? -1 : 1));
        break;
    case Platform::KeyUp:
        SetFocusIndex(mFocus - 1);
        break;
    case Platform::KeyDown:
        SetFocusIndex(mFocus + 1);
        break;
    case Platform::KeyLeft:
    case Platform::KeyRight:
        if (slider != nullptr)
        {
            int step = key == Platform::KeyLeft ? -kStep : kStep;
            // Held within 0 to 100, so a step up from 98 stops at 100. SetPercentage calls the
            // slider's callback, which applies the volume at once.
            int p = std::min(100, std::max(0, slider->GetPercentage() + step));
            slider->SetPercentage(p);
        }
        break;
    case Platform::KeyReturn:
    case Platform::KeySpace:
        // On a slider none of these cases matches and the key has no effect.
        if (mFocus == FocusPause)
            mPauseOnFocusLoss->Toggle();
        else if (mFocus == FocusFullscreen)
            mFullscreen->Toggle();
        else if (mFocus >= FocusFirstAssist && mFocus < FocusBack)
            mAssists[mFocus - FocusFirstAssist]->Toggle();
        else if (mFocus == FocusBack)
            OnBack();
        break;
    default:
        break;
    }
}

void OptionsState::OnBack()
{
    // A second request in the same frame (Escape and a click on Back together) would break the
    // System's one-pending-switch rule; the first one already leaves.
    if (mSystem->mNextState != nullptr)
        return;
    // Only what the player changed is stored: another game on the same folder keeps its own
    // changes to the rest.
    options_SetChangedInt("Sound", "MusicVolume", mMusic->value, 75);
    options_SetChangedInt("Sound", "SampleVolume", mEffects->value, 75);
    // The last argument is the switch's default and must equal the one used to read it in
    // EnterState.
    options_SetChangedSwitch("PauseOnFocusLoss", mPauseOnFocusLoss->checked, true);
    for (int i = 0; i < kAssistCount; i++)
        options_SetChangedSwitch(kAssistSettings[i].key, mAssists[i]->checked, false);
    // Windowed is the default: the key is written once full screen has been chosen.
    options_SetChangedInt("Video", "Fullscreen", mFullscreen->checked ? 1 : 0, 0);
    // All values must be set before the save. The state change comes last and makes the request
    // that the test at the top looks for.
    Options.Save();
    mSystem->ChangeState(mBackState);
}

void OptionsState::MusicChanged(void*, int value)
{
    Resources::I->mSoundSystem->SetMusicVolume(value);
}

void OptionsState::EffectsChanged(void* self, int value)
{
    // The pointer given to the callback in the constructor.
    OptionsState* state = static_cast<OptionsState*>(self);
    // Set before the preview plays, so that the shot is heard at the new volume.
    Resources::I->mSoundSystem->SetSampleVolume(value);
    double now = Platform::GetSeconds();
    // A slider being dragged calls this many times. After a shot at 10.00 s, a change at 10.10 is
    // silent and one at 10.16 plays again; the first change plays at once.
    if (state->mLastPreview < 0 || now - state->mLastPreview > kPreviewSeconds)
    {
        state->mPreview.Play();
        state->mLastPreview = now;
    }
}

void OptionsState::FullscreenChanged(void* self, int checked)
{
    OptionsState* state = static_cast<OptionsState*>(self);
    // The window changes right away; the choice is stored only in OnBack.
    window_SetFullscreen(state->mSystem, checked != 0);
}

void OptionsState::BackPressed(void* self)
{
    static_cast<OptionsState*>(self)->OnBack();
}
