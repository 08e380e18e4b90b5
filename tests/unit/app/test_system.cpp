// System: the screens and programs made at start-up, input delivery order, modifiers, deferred
// state switches, pointer lifetimes and the assertions that guard them, driven with recording
// states instead of the game's screens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/system.h"
#include "audio/sound.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "render/gprogram.h"
#include "render/resources.h"
#include "tempdir.h"

namespace
{
// Records every call it receives, in order, into a shared log.
class RecordingState : public State
{
public:
    // The log is borrowed and is written to even by the destructor, so it has to outlive the
    // state.
    RecordingState(System* system, const std::string& name, std::vector<std::string>* log)
        : State(system), mName(name), mLog(log)
    {
    }
    ~RecordingState() override { mLog->push_back(mName + ".~"); }

    void Update(float seconds) override
    {
        lastStep = seconds;
        Add("Update");
        // Calling an empty std::function throws, and most tests leave the hook unset.
        if (onUpdate)
            onUpdate();
    }
    void Draw() override { Add("Draw"); }
    void EnterState() override
    {
        // The lock count is taken here because it is back at 0 by the time System::Update returns,
        // so a test could not see it afterwards.
        locksDuringEnter = Resources::I->GetTextureCacheLocks();
        Add("Enter");
    }
    void LeaveState() override { Add("Leave"); }
    void PointerDown(Pointer* p) override { AddPointer("Down", p); }
    void PointerUp(Pointer* p) override
    {
        // The call is logged before the hook runs, so the event stands in the log ahead of
        // anything the hook sets off.
        AddPointer("Up", p);
        if (onPointerUp)
            onPointerUp();
    }
    void PointerMoved(Pointer* p) override { AddPointer("Move", p); }
    void KeyDown(unsigned int modifiers, int key) override
    {
        Add("KeyDown(" + std::to_string(modifiers) + "," + std::to_string(key) + ")");
    }
    void KeyUp(unsigned int modifiers, int key) override
    {
        Add("KeyUp(" + std::to_string(modifiers) + "," + std::to_string(key) + ")");
    }
    void FocusChanged(bool hasFocus) override { Add(hasFocus ? "Focus(in)" : "Focus(out)"); }

    std::function<void()> onUpdate;
    std::function<void()> onPointerUp;
    // -1 means that Update has not run yet; the steps the tests expect are never negative.
    // locksDuringEnter uses the same mark for EnterState.
    float lastStep = -1;
    int locksDuringEnter = -1;
    // Kept to compare addresses. The System removes a pointer after its up event, so an entry may
    // dangle and must not be dereferenced later.
    std::vector<Pointer*> pointersSeen;

private:
    void Add(const std::string& what) { mLog->push_back(mName + "." + what); }
    void AddPointer(const std::string& what, Pointer* p)
    {
        pointersSeen.push_back(p);
        // Coordinates are cut to whole numbers. isDown is read during the call, so
        // "Down(3,4,down)" and "Up(5,6,up)" also prove that the System changes the flag before it
        // delivers the event.
        Add(what + "(" + std::to_string(static_cast<int>(p->position.x)) + "," +
            std::to_string(static_cast<int>(p->position.y)) + (p->isDown ? ",down)" : ",up)"));
    }

    std::string mName;
    std::vector<std::string>* mLog;
};

class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSystem = std::make_unique<System>();
        mGame = new RecordingState(mSystem.get(), "game", &mLog);
        mIntro = new RecordingState(mSystem.get(), "intro", &mLog);
        // Storing the states in these members hands them to the System, which deletes both when it
        // is destroyed. The fixture must not delete them itself.
        mSystem->mGameState = mGame;
        mSystem->mIntroState = mIntro;
        // The first ChangeState enters at once, so intro is current before the test body starts.
        // Clearing the log afterwards drops that "intro.Enter".
        mSystem->ChangeState(mIntro);
        mLog.clear();
    }

    // Declaration order matters: mScope is built from the path of mConfig, and mLog must still
    // exist when mSystem, declared after it, destroys the states that write to it.
    vktest::TempDir mConfig;
    vktest::ConfigFolderScope mScope{mConfig.Path()};
    std::vector<std::string> mLog;
    std::unique_ptr<System> mSystem;
    RecordingState* mGame = nullptr;  // owned by the System
    RecordingState* mIntro = nullptr; // owned by the System
};

using Log = std::vector<std::string>;

// The makers handed to the System at start-up: each notes its screen and whether the shader
// programs were registered yet when it was called.
Log* sMade = nullptr;
std::string Made(const char* screen)
{
    bool programs = Resources::I->GetProgram("color") != nullptr;
    return std::string(screen) + (programs ? " after the programs" : " before the programs");
}
State* MakeLevel(System* system)
{
    sMade->push_back(Made("level"));
    return new RecordingState(system, "level", sMade);
}
State* MakeTitle(System* system)
{
    sMade->push_back(Made("title"));
    return new RecordingState(system, "title", sMade);
}
} // namespace

// The first surface makes the level screen, then the title screen, with the makers the System
// was handed, and registers the shader programs after both (the level screen's constructor
// starts the music before any program exists). A later surface makes no screens again.
TEST(SystemStartup, TheLevelScreenThenTheTitleScreenThenThePrograms)
{
    vktest::TempDir config;
    vktest::ConfigFolderScope scope(config.Path());
    Log made;
    sMade = &made;
    System system;
    system.mScreenMakers.level = MakeLevel;
    system.mScreenMakers.title = MakeTitle;
    system.SurfaceCreated(); // no GL context: the GL library ignores the programs' calls
    EXPECT_EQ(made, Log({"level before the programs", "title before the programs"}));
    EXPECT_NE(Resources::I->GetProgram("color"), nullptr);
    EXPECT_EQ(Resources::I->GetProgram("button"), gl_ButtonProg);
    ASSERT_NE(system.mGameState, nullptr);
    ASSERT_NE(system.mIntroState, nullptr);
    EXPECT_NE(system.mGameState, system.mIntroState);

    system.ChangeState(system.mIntroState);
    made.clear();
    system.SurfaceCreated(); // a new context: a reload, with the same screens
    EXPECT_EQ(made, Log());
}

TEST_F(SystemTest, FirstChangeStateEntersAtOnce)
{
    // A System of its own is needed, since the one in the fixture already has a state and would
    // put the switch off until its next Update.
    System system;
    RecordingState* state = new RecordingState(&system, "s", &mLog);
    system.mIntroState = state;
    system.ChangeState(state);
    EXPECT_EQ(mLog, Log({"s.Enter"}));
    EXPECT_EQ(system.GetState(), state);
}

TEST_F(SystemTest, PointerEventsComeBeforeKeysEachInOrder)
{
    // Keys and touches are mixed on purpose. The second argument of TouchEvent is 0 for a move, 1
    // for a down and 2 for an up. Both kinds keep their own order, but the pointer events all
    // arrive first.
    mSystem->KeyDown(17);
    mSystem->TouchEvent(0, 0, 1, 2);
    mSystem->KeyUp(17);
    mSystem->TouchEvent(0, 1, 3, 4);
    mSystem->TouchEvent(0, 2, 5, 6);
    EXPECT_TRUE(mLog.empty()) << "queued events wait for the next update";
    mSystem->Update();
    EXPECT_EQ(mLog, Log({"intro.Move(1,2,up)", "intro.Down(3,4,down)", "intro.Up(5,6,up)",
                         "intro.KeyDown(0,17)", "intro.KeyUp(0,17)", "intro.Update"}));
}

TEST_F(SystemTest, FocusChangesComeAfterTheKeysOncePerFrame)
{
    // The first argument says whether focus was gained, the second which part of it. The loss is
    // queued before the key and the touch, yet is delivered after both.
    mSystem->FocusEvent(0, System::FocusInput);
    mSystem->KeyDown(8);
    mSystem->TouchEvent(0, 0, 1, 2);
    EXPECT_TRUE(mLog.empty()) << "queued events wait for the next update";
    mSystem->Update();
    EXPECT_EQ(mLog, Log({"intro.Move(1,2,up)", "intro.KeyDown(0,8)", "intro.Focus(out)",
                         "intro.Update"}));

    // The window's focus as a whole is what counts, as it stands at the end of the frame.
    struct Case
    {
        std::vector<std::pair<int, unsigned int>> events; // gained, what
        Log delivered;
    };
    // The cases build on each other, so their order must stay. The window counts as focused while
    // it is both shown and has the input. After the fourth case both are lost: regaining "shown"
    // alone reports nothing, and regaining the input then gives Focus(in). In the last two cases
    // the input is kept, so "shown" alone decides.
    const unsigned int input = System::FocusInput, shown = System::FocusShown;
    std::vector<Case> cases = {
        {{{0, input}}, {}},                               // still out
        {{{1, input}}, {"intro.Focus(in)"}},              // back
        {{{0, input}, {1, input}}, {}},                   // out and back within one frame
        {{{0, shown | input}}, {"intro.Focus(out)"}},     // iconified
        {{{1, shown}}, {}},                               // shown again, the keyboard elsewhere
        {{{1, input}}, {"intro.Focus(in)"}},              // and the keyboard back
        {{{0, shown}, {1, input}}, {"intro.Focus(out)"}}, // iconified with the keyboard
        {{{1, shown}}, {"intro.Focus(in)"}},
    };
    for (const Case& c : cases)
    {
        mLog.clear();
        for (auto& e : c.events)
            mSystem->FocusEvent(e.first, e.second);
        // HandleEvents delivers the queue without calling the state's Update, so the log holds
        // nothing but the focus calls.
        mSystem->HandleEvents();
        EXPECT_EQ(mLog, c.delivered) << c.events.size() << " events, first " << c.events[0].first;
    }
}

TEST_F(SystemTest, PointerLifetimes)
{
    // An up for an unknown id makes a pointer just for that event.
    mSystem->TouchEvent(3, 2, 7, 8);
    // Two downs without an up reach the same pointer object.
    mSystem->TouchEvent(0, 1, 1, 1);
    mSystem->TouchEvent(0, 1, 2, 2);
    // Moves arrive whether or not the pointer is down.
    mSystem->TouchEvent(0, 0, 4, 4);
    mSystem->Update();
    EXPECT_EQ(mLog, Log({"intro.Up(7,8,up)", "intro.Down(1,1,down)", "intro.Down(2,2,down)",
                         "intro.Move(4,4,down)", "intro.Update"}));
    // Index 0 is the pointer made for id 3, so indexes 1 and 2 are the two downs of id 0.
    ASSERT_EQ(mIntro->pointersSeen.size(), 4u);
    EXPECT_EQ(mIntro->pointersSeen[1], mIntro->pointersSeen[2]);
    EXPECT_EQ(mSystem->mPointers.count(3), 0u) << "an up removes the pointer";
    EXPECT_EQ(mSystem->mPointers.count(0), 1u);
}

TEST_F(SystemTest, ShiftIsModifierBitZero)
{
    // Shift is key 9 and A is key 17 in the expected log. The modifiers change before the key is
    // delivered: the down of Shift already carries 1, and its up carries 0 again.
    mSystem->KeyDown(Platform::KeyShift);
    mSystem->KeyDown(Platform::KeyA);
    mSystem->KeyUp(Platform::KeyA);
    mSystem->KeyUp(Platform::KeyShift);
    mSystem->KeyDown(0); // an unmapped key is still delivered
    mSystem->Update();
    EXPECT_EQ(mLog, Log({"intro.KeyDown(1,9)", "intro.KeyDown(1,17)", "intro.KeyUp(1,17)",
                         "intro.KeyUp(0,9)", "intro.KeyDown(0,0)", "intro.Update"}));
}

TEST_F(SystemTest, SwitchRequestedDuringInputHappensAfterUpdate)
{
    // The request comes in the middle of the queue. The move and the key behind it still go to
    // intro, which also gets its Update; then come Leave, Enter and a first Update of game, all
    // within one System::Update.
    mIntro->onPointerUp = [this] { mSystem->ChangeState(mGame); };
    mSystem->TouchEvent(0, 1, 1, 1);
    mSystem->TouchEvent(0, 2, 1, 1);
    mSystem->TouchEvent(0, 0, 9, 9);
    mSystem->KeyDown(2);
    mSystem->Update();
    EXPECT_EQ(mLog, Log({"intro.Down(1,1,down)", "intro.Up(1,1,up)", "intro.Move(9,9,up)",
                         "intro.KeyDown(0,2)", "intro.Update", "intro.Leave", "game.Enter",
                         "game.Update"}));
    EXPECT_EQ(mSystem->GetState(), mGame);
    EXPECT_EQ(mSystem->mPreviousState, mIntro);
    EXPECT_EQ(mSystem->mNextState, nullptr);
    EXPECT_EQ(mGame->lastStep, mIntro->lastStep) << "the new state gets the same step";
    EXPECT_EQ(mGame->locksDuringEnter, 1) << "the texture cache is locked during the switch";
    EXPECT_EQ(Resources::I->GetTextureCacheLocks(), 0);
}

TEST_F(SystemTest, SwitchToTheCurrentStateLeavesAndEnters)
{
    mSystem->ChangeState(mIntro);
    mSystem->Update();
    EXPECT_EQ(mLog, Log({"intro.Update", "intro.Leave", "intro.Enter", "intro.Update"}));
}

TEST_F(SystemTest, TimeSteps)
{
    // Read before the update, so it is a lower bound for the clock value that the update takes as
    // its first step.
    double before = Platform::GetSeconds();
    mSystem->Update();
    // The first step is the raw clock reading.
    EXPECT_GE(mIntro->lastStep, static_cast<float>(before) - 0.01f);
    mSystem->Update();
    EXPECT_GE(mIntro->lastStep, 0.0f);
    EXPECT_LT(mIntro->lastStep, 1.0f);
}

TEST_F(SystemTest, ShutdownLeavesOnceDeletesStatesAndPressedPointers)
{
    // Deleting a Pointer with isDown set trips the assertion in its destructor, so closing with a
    // pressed pointer must get past that.
    mSystem->TouchEvent(0, 1, 1, 1); // held down while the program closes
    mSystem->Update();
    mLog.clear();
    // Destroys the System while the log is still there to be read. mGame and mIntro dangle from
    // here on.
    mSystem.reset();
    EXPECT_EQ(mLog, Log({"intro.Leave", "game.~", "intro.~"}));
}

TEST_F(SystemTest, UserIdComesFromTheOptions)
{
    EXPECT_EQ(mSystem->GetUserIdToken(), "");
    EXPECT_EQ(mSystem->GetUserId(), "");
}

using SystemDeathTest = SystemTest;

TEST_F(SystemDeathTest, SecondPendingSwitch)
{
    // This switch stays pending because no Update follows. EXPECT_DEATH runs the second request in
    // a child process, so the System of this process is left as it was.
    mSystem->ChangeState(mGame);
    EXPECT_DEATH(mSystem->ChangeState(mIntro),
                 "\nAssertion 'mNextState == NULL' failed at src/system:[0-9]+ in ChangeState");
}

TEST(SystemWithoutStateDeathTest, DrawAndHandleEventsNeedAState)
{
    vktest::TempDir config;
    vktest::ConfigFolderScope scope(config.Path());
    // The fixture is not used here because its SetUp would already have entered a state.
    System system;
    EXPECT_DEATH(system.DrawFrame(),
                 "Assertion 'mCurrentState != NULL' failed at src/system:[0-9]+ in DrawFrame");
    EXPECT_DEATH(system.HandleEvents(),
                 "Assertion 'mCurrentState != NULL' failed at src/system:[0-9]+ in HandleEvents");
}

// A System whose builder handed it no screen makers cannot start.
TEST(SystemWithoutStateDeathTest, SurfaceCreatedNeedsTheScreenMakers)
{
    vktest::TempDir config;
    vktest::ConfigFolderScope scope(config.Path());
    System system;
    EXPECT_DEATH(system.SurfaceCreated(), "Assertion 'mScreenMakers.level != nullptr' failed at "
                                          "src/system:[0-9]+ in SurfaceCreated");
    system.mScreenMakers.level = MakeLevel;
    Log made;
    sMade = &made;
    EXPECT_DEATH(system.SurfaceCreated(), "Assertion 'mScreenMakers.title != nullptr' failed at "
                                          "src/system:[0-9]+ in SurfaceCreated");
}

TEST(PointerDeathTest, DestroyedWhileDown)
{
    EXPECT_DEATH(
        {
            Pointer* p = new Pointer();
            p->isDown = true;
            delete p;
        },
        "Assertion '!isDown' failed at src/pointer:[0-9]+ in ~Pointer");
}

TEST(Pointer, StartsEmpty)
{
    Pointer p;
    EXPECT_EQ(p.GetUserObject(), nullptr);
    EXPECT_FALSE(p.isDown);
    EXPECT_EQ(p.position, Vector(0, 0));
}
