// The options screen: keys move the focus and the sliders and press the focused control, the
// volumes apply at once, presses and hover work on every control, and Back saves the three
// entries and returns; the check box calls back only on a change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/system.h"
#include "audio/sound.h"
#include "core/options.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "game/screens/introstate.h"
#include "game/screens/optionsstate.h"
#include "glfixture.h"
#include "gui/checkbox.h"
#include "gui/controls.h"
#include "gui/slider.h"
#include "levelstate.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
// The title screen stand-in that Back returns to.
using Title = TitleStandIn;

// Only Keys() understands this marker and turns it into a Tab with the shift argument set; it is
// not passed on as a key code.
const int kShiftTab = -1; // in key lists: Tab with shift held

// Runs the options screen against the shared system and sound system, with the config folder moved
// to a temporary one, so that Back can save without touching the real options. Whatever a test
// changes in those shared objects has to be put back in TearDown.
class OptionsScreenTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_NE(mSystem, nullptr);
        // The folder is redirected before the screen exists, so every save it makes lands in mDir.
        mFolder.reset(new vktest::ConfigFolderScope(mDir.Path()));
        Options.Reset();
        mSound = Resources::I->mSoundSystem;
        // 75 is the starting value that the expected numbers in the tests count from.
        mSound->SetMusicVolume(75);
        mSound->SetSampleVolume(75);
        mTitle.reset(new Title(mSystem));
        mSystem->mCurrentState = mTitle.get();
        mScreen.reset(new OptionsState(mSystem, mTitle.get()));
        // EnterState copies the current volumes and options into the controls, so it has to come
        // after they are set.
        mScreen->EnterState();
    }
    void TearDown() override
    {
        // The screen goes first, while the title it returns to still exists. The system outlives
        // the fixture, so its state pointers are cleared before mTitle is freed.
        mScreen.reset();
        mSystem->mCurrentState = nullptr;
        mSystem->mNextState = nullptr;
        mSound->SetMusicVolume(75);
        mSound->SetSampleVolume(75);
        Options.Reset();
        mFolder.reset();
    }

    // Sends the keys one by one, as a player would press them; the first argument of KeyDown tells
    // whether shift is held.
    void Keys(const std::vector<int>& keys)
    {
        for (int key : keys)
        {
            if (key == kShiftTab)
                mScreen->KeyDown(1, Platform::KeyTab);
            else
                mScreen->KeyDown(0, key);
        }
    }

    // A full click at one point. Both halves are needed: the sliders and the switch react to the
    // press, but Back only to the release.
    void Press(Vector at)
    {
        Pointer p;
        p.position = at;
        p.isDown = true;
        mScreen->PointerDown(&p);
        p.isDown = false;
        mScreen->PointerUp(&p);
    }

    static Vector Center(Rectangle r) { return r.position + r.size * 0.5f; }

    // Members are destroyed in reverse order, so the directory outlasts the scope that points the
    // config folder at it.
    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mFolder;
    SoundSystem* mSound = nullptr;
    std::unique_ptr<Title> mTitle;
    std::unique_ptr<OptionsState> mScreen;
};
} // namespace

TEST_F(OptionsScreenTest, KeysMoveTheFocusAndTheSlidersAndApplyAtOnce)
{
    namespace P = Platform;
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        int music, effects;
        bool pause;
        int focus;
        bool firstAssist = false;
        bool fullscreen = false;
    } cases[] = {
        {"nothing", {}, 75, 75, true, 0},
        {"right on the music", {P::KeyRight}, 80, 75, true, 0},
        {"tab, then left twice", {P::KeyTab, P::KeyLeft, P::KeyLeft}, 75, 65, true, 1},
        {"down works as tab", {P::KeyDown, P::KeyRight}, 75, 80, true, 1},
        {"space on the switch", {P::KeyTab, P::KeyTab, P::KeySpace}, 75, 75, false, 2},
        {"return on the switch, twice",
         {P::KeyTab, P::KeyTab, P::KeyReturn, P::KeyReturn},
         75,
         75,
         true,
         2},
        {"space on full screen",
         {P::KeyTab, P::KeyTab, P::KeyTab, P::KeySpace},
         75,
         75,
         true,
         3,
         false,
         true},
        {"space on the first assist",
         {P::KeyTab, P::KeyTab, P::KeyTab, P::KeyTab, P::KeySpace},
         75,
         75,
         true,
         4,
         true},
        {"return on the last assist", {kShiftTab, kShiftTab, P::KeyReturn}, 75, 75, true, 6},
        {"tab wraps round",
         {P::KeyTab, P::KeyTab, P::KeyTab, P::KeyTab, P::KeyTab, P::KeyTab, P::KeyTab, P::KeyTab,
          P::KeyLeft},
         70,
         75,
         true,
         0},
        {"shift+tab goes back to Back", {kShiftTab}, 75, 75, true, 7},
        {"up from the music is Back", {P::KeyUp, P::KeyLeft}, 75, 75, true, 7},
        {"space on a slider does nothing", {P::KeySpace, P::KeyReturn}, 75, 75, true, 0},
        {"the top is 100", std::vector<int>(8, P::KeyRight), 100, 75, true, 0},
        {"the bottom is 0", std::vector<int>(20, P::KeyLeft), 0, 75, true, 0},
    };
    for (const Case& c : cases)
    {
        mSound->SetMusicVolume(75);
        mSound->SetSampleVolume(75);
        Options.Reset();
        mScreen->EnterState();
        Keys(c.keys);
        EXPECT_EQ(mScreen->mMusic->value, c.music) << c.name;
        EXPECT_EQ(mSound->GetMusicVolume(), c.music) << c.name;
        EXPECT_EQ(mScreen->mEffects->value, c.effects) << c.name;
        EXPECT_EQ(mSound->GetSampleVolume(), c.effects) << c.name;
        EXPECT_EQ(mScreen->mPauseOnFocusLoss->checked, c.pause) << c.name;
        EXPECT_EQ(mScreen->mFocus, c.focus) << c.name;
        EXPECT_EQ(mScreen->mAssists[0]->checked, c.firstAssist) << c.name;
        EXPECT_FALSE(mScreen->mAssists[1]->checked) << c.name;
        EXPECT_EQ(mScreen->mAssists[2]->checked, c.focus == 6) << c.name;
        EXPECT_EQ(mScreen->mFullscreen->checked, c.fullscreen) << c.name;
        EXPECT_EQ(mSystem->mNextState, nullptr) << c.name;
    }
}

TEST_F(OptionsScreenTest, EnteringShowsWhatIsSetNow)
{
    mSound->SetMusicVolume(30);
    mSound->SetSampleVolume(0);
    Options.GetSection("Game")->Set("PauseOnFocusLoss", 0);
    Options.GetSection("Game")->Set("AttackFollowsTarget", 1);
    mScreen->EnterState();
    EXPECT_FALSE(mScreen->mAssists[0]->checked);
    EXPECT_TRUE(mScreen->mAssists[1]->checked);
    EXPECT_FALSE(mScreen->mAssists[2]->checked);
    EXPECT_EQ(mScreen->mMusic->value, 30);
    EXPECT_EQ(mScreen->mEffects->value, 0);
    EXPECT_FALSE(mScreen->mPauseOnFocusLoss->checked);
    EXPECT_EQ(mSound->GetMusicVolume(), 30);
}

TEST_F(OptionsScreenTest, BackSavesWhatWasChangedAndReturns)
{
    namespace P = Platform;
    Keys({P::KeyLeft, P::KeyTab, P::KeyRight, P::KeyTab, P::KeySpace, P::KeyTab, P::KeyTab,
          P::KeySpace, P::KeyTab, P::KeyTab, P::KeyTab, P::KeyReturn});
    EXPECT_EQ(mSystem->mNextState, mTitle.get());
    // The two assists left as they were shown are not stored: the file keeps its own (here no)
    // value for them, and another game's change to them survives. Full screen left off is the
    // default, and a default is not written.
    EXPECT_EQ(vktest::ReadFileBytes(mDir.File("options")),
              "Game_PauseOnFocusLoss=0\nGame_SquadReturnsFire=1\nSound_MusicVolume=70\n"
              "Sound_SampleVolume=80\n");
    // The file reads back to the same values, as the next start reads it.
    Options.Reset();
    Options.Load();
    EXPECT_EQ(Options.GetSection("Sound")->GetInt("MusicVolume", -1), 70);
    EXPECT_EQ(Options.GetSection("Sound")->GetInt("SampleVolume", -1), 80);
    EXPECT_EQ(Options.GetSection("Game")->GetInt("PauseOnFocusLoss", -1), 0);
    EXPECT_EQ(Options.GetSection("Game")->GetInt("SquadReturnsFire", -1), 1);
}

// Without a window (as here) the switch changes no video mode; what it saves is what the next
// start opens with.
TEST_F(OptionsScreenTest, FullScreenIsSavedAsChosenAndShownFromTheOptions)
{
    struct Case
    {
        const char* name;
        const char* stored; // the Video_Fullscreen value before, or null for none
        bool shown;         // the check box on entering
        bool press;         // whether the check box is pressed before Back
        const char* saved;  // the line Back writes, or null for none
    } cases[] = {
        {"no setting, untouched", nullptr, false, false, nullptr},
        {"no setting, pressed", nullptr, false, true, "Video_Fullscreen=1\n"},
        {"on, untouched", "1", true, false, "Video_Fullscreen=1\n"},
        {"on, pressed off", "1", true, true, "Video_Fullscreen=0\n"},
        {"off, pressed on", "0", false, true, "Video_Fullscreen=1\n"},
    };
    for (const Case& c : cases)
    {
        Options.Reset();
        if (c.stored != nullptr)
            Options.GetSection("Video")->Set("Fullscreen", c.stored);
        mSystem->mNextState = nullptr;
        mScreen->EnterState();
        EXPECT_EQ(mScreen->mFullscreen->checked, c.shown) << c.name;
        if (c.press)
            Press(Center(mScreen->GetFullscreenRect()));
        EXPECT_EQ(mScreen->mFocus, c.press ? 3 : 0) << c.name;
        mScreen->KeyDown(0, Platform::KeyEscape);
        std::string file = vktest::ReadFileBytes(mDir.File("options"));
        if (c.saved == nullptr)
            EXPECT_EQ(file.find("Video_"), std::string::npos) << c.name;
        else
            EXPECT_NE(file.find(c.saved), std::string::npos) << c.name << ": " << file;
    }
    mSystem->mNextState = nullptr;
}

TEST_F(OptionsScreenTest, EscapeIsBackAndAPendingSwitchIsNotRequestedTwice)
{
    mScreen->KeyDown(0, Platform::KeyEscape);
    EXPECT_EQ(mSystem->mNextState, mTitle.get());
    mScreen->KeyDown(0, Platform::KeyEscape); // would assert in ChangeState
    EXPECT_EQ(mSystem->mNextState, mTitle.get());
    // Nothing was changed, so nothing is stored: the defaults stay defaults.
    EXPECT_EQ(vktest::ReadFileBytes(mDir.File("options")).find("Sound_"), std::string::npos);
}

TEST_F(OptionsScreenTest, PressesWorkOnEveryControl)
{
    // A press on the effects slider's left end sets it to 0 and gives it the focus.
    Rectangle effects = mScreen->GetEffectsRect();
    Press(effects.position + Vector(8, effects.size.y / 2));
    EXPECT_EQ(mScreen->mEffects->value, 0);
    EXPECT_EQ(mSound->GetSampleVolume(), 0);
    EXPECT_EQ(mScreen->mFocus, 1);
    // The middle of the music slider is 50.
    Press(Center(mScreen->GetMusicRect()));
    EXPECT_EQ(mScreen->mMusic->value, 50);
    EXPECT_EQ(mScreen->mFocus, 0);
    // The switch toggles on each press.
    Press(Center(mScreen->GetPauseRect()));
    EXPECT_FALSE(mScreen->mPauseOnFocusLoss->checked);
    Press(Center(mScreen->GetPauseRect()));
    EXPECT_TRUE(mScreen->mPauseOnFocusLoss->checked);
    // So do the assists, each on its own.
    for (int i = 0; i < OptionsState::kAssistCount; i++)
    {
        Press(Center(mScreen->GetAssistRect(i)));
        EXPECT_TRUE(mScreen->mAssists[i]->checked) << i;
        EXPECT_EQ(mScreen->mFocus, 4 + i);
    }
    Press(Center(mScreen->GetAssistRect(1)));
    EXPECT_FALSE(mScreen->mAssists[1]->checked);
    EXPECT_TRUE(mScreen->mAssists[0]->checked && mScreen->mAssists[2]->checked);
    EXPECT_EQ(mSystem->mNextState, nullptr);
    // Back fires on the release over it.
    Press(Center(mScreen->GetBackRect()));
    EXPECT_EQ(mSystem->mNextState, mTitle.get());
}

TEST_F(OptionsScreenTest, HoverTurnsTheTextUnderThePointerRed)
{
    Pointer p;
    p.position = Center(mScreen->GetBackRect());
    mScreen->PointerMoved(&p);
    mScreen->Draw();
    // The Back caption in red on the metal plate, nothing red in the music caption.
    std::vector<vktest::Pixel> back = vktest::ReadRegion(
        static_cast<int>(p.position.x) - 40, static_cast<int>(p.position.y) - 12, 80, 24);
    // Counts clearly red pixels; the lettering covers just part of the region, so a modest minimum
    // is enough.
    int red = 0;
    for (const vktest::Pixel& px : back)
        if (px.r > 180 && px.g < 80 && px.b < 80)
            red++;
    EXPECT_GT(red, 20);
    EXPECT_EQ(mScreen->mMusic->compiledText.mColor.g, 1.0f);
    p.position = Center(mScreen->GetMusicRect());
    mScreen->PointerMoved(&p);
    // The colour changes in PointerMoved itself, so no further Draw is needed before this check.
    EXPECT_EQ(mScreen->mMusic->compiledText.mColor.g, 0.0f);
}

TEST(GuiCheckBox, CallsBackOnlyOnAChange)
{
    // Collects the values the box reports; the callback hands back the address of log as self.
    struct Log
    {
        std::vector<int> values;
        static void Add(void* self, int v) { static_cast<Log*>(self)->values.push_back(v); }
    } log;
    // This test has no fixture, so it has to set up GL itself before it makes a control.
    ASSERT_NE(vktest::EnsureGl(), nullptr);
    // The box starts checked, so SetChecked(true) reports nothing. Toggle reports 0,
    // SetChecked(false) repeats that state in silence, and the press reports 1, which leaves {0,
    // 1}.
    CheckBox box("Switch", true, util::Callback<void(int)>(&Log::Add, &log));
    box.SetChecked(true);
    box.Toggle();
    box.SetChecked(false);
    box.OnPointerDown(Vector(1, 1), nullptr);
    EXPECT_TRUE(box.checked);
    EXPECT_EQ(log.values, (std::vector<int>{0, 1}));
}

TEST_F(OptionsScreenTest, TitleOptionsSitsBelowStartAndOpensOnAPress)
{
    IntroState title(mSystem);
    mSystem->mCurrentState = &title;
    Vector s = Platform::GetSize();
    Vector start = title.GetStartPos(), options = title.GetOptionsPos();
    // "Start" keeps its place; "Options" is centred below it in the same font and size.
    EXPECT_EQ(start, Vector(s.x / 2, s.y * 0.666f));
    EXPECT_EQ(options.x, start.x);
    // Positions are text centres and y grows downward: the top edge of "Options" must lie below
    // the bottom edge of "Start".
    EXPECT_GT(options.y - title.mOptionsText.GetSize().y / 2,
              start.y + title.mStartText.GetSize().y / 2);
    EXPECT_EQ(title.mOptionsText.mScale, title.mStartText.mScale);

    Pointer p;
    p.position = options;
    title.PointerMoved(&p);
    EXPECT_EQ(title.mOptionsText.mColor.g, 0.0f) << "red under the pointer";
    EXPECT_EQ(title.mStartText.mColor.g, 1.0f);
    // A press beside it does nothing; a press on it asks for the options screen.
    p.position = options + Vector(title.mOptionsText.GetSize().x, 0);
    p.isDown = true;
    title.PointerDown(&p);
    EXPECT_EQ(mSystem->mNextState, nullptr);
    title.PointerMoved(&p);
    EXPECT_EQ(title.mOptionsText.mColor.g, 1.0f);
    p.position = options;
    title.PointerDown(&p);
    EXPECT_EQ(mSystem->mNextState, title.mOptions);
    p.isDown = false;
    // The local title is destroyed when this body ends, before TearDown runs, so the system must
    // stop pointing at it and at its options screen here.
    mSystem->mNextState = nullptr;
    mSystem->mCurrentState = mTitle.get();
}
