// The event pump's translation of SDL events: pointer 0 by the pressed-memory rule, key codes,
// F5, keyboard focus and iconifying, the window's close request, picture pixels in a scaled
// window and the full-screen keys.
#include <gtest/gtest.h>

#include <SDL.h>
#include <string>
#include <vector>

#include "app/present.h"
#include "app/system.h"
#include "app/window.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "tempdir.h"

namespace
{
// Writes each input callback down as a short text in order of arrival, such as "down@10,20" or
// "key+39". Comparing the whole list catches missing, extra and reordered events alike.
class EventLog : public State
{
public:
    explicit EventLog(System* system) : State(system) {}
    void Update(float) override {}
    void Draw() override {}
    void EnterState() override {}
    void LeaveState() override {}
    void PointerDown(Pointer* p) override { Add("down", p); }
    void PointerUp(Pointer* p) override { Add("up", p); }
    void PointerMoved(Pointer* p) override { Add("move", p); }
    void KeyDown(unsigned int, int key) override { events.push_back("key+" + std::to_string(key)); }
    void KeyUp(unsigned int, int key) override { events.push_back("key-" + std::to_string(key)); }
    void FocusChanged(bool hasFocus) override { events.push_back(hasFocus ? "focus+" : "focus-"); }

    std::vector<std::string> events;

private:
    void Add(const char* what, Pointer* p)
    {
        // The cast drops the fraction, so a position scaled to 640.4 would be logged as 640.
        events.push_back(std::string(what) + "@" + std::to_string(int(p->position.x)) + "," +
                         std::to_string(int(p->position.y)));
    }
};

SDL_Event Button(Uint8 type, Uint8 button, int x, int y)
{
    // SDL_Event is a union whose members each begin with the type. The braces clear it, so fields
    // not set here do not hold leftover values.
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}

SDL_Event Motion(Uint8 heldMask, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    // One bit for each held button: SDL_BUTTON(1), the left one, is 1 and SDL_BUTTON(3), the right
    // one, is 4. 0 is a motion with no button held.
    e.motion.state = heldMask;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    return e;
}

SDL_Event Key(Uint8 type, SDLKey sym)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    // The modifiers stay 0, meaning no Alt, Shift or Ctrl; a test that needs one sets keysym.mod
    // itself.
    e.key.keysym.sym = sym;
    return e;
}

class EventPumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The System takes ownership through mIntroState; the fixture keeps the pointer only to
        // read the log. ChangeState makes the log the state that receives the input.
        mState = new EventLog(&mSystem);
        mSystem.mIntroState = mState;
        mSystem.ChangeState(mState);
    }
    void Feed(std::initializer_list<SDL_Event> events)
    {
        // Input takes two steps: window_HandleEvent translates an SDL event and queues the result,
        // and HandleEvents then delivers the queue to the state. All events of one call are thus
        // handled as one poll, and nothing is logged before the second step.
        for (const SDL_Event& e : events)
            window_HandleEvent(&mSystem, &mWindow, e);
        mSystem.HandleEvents();
    }
    using Events = std::vector<std::string>;

    // The order of these members matters: the folder must exist before the scope uses its path,
    // and the scope must be in place before the System is built. Destruction runs the other way
    // round.
    vktest::TempDir mConfig;
    vktest::ConfigFolderScope mScope{mConfig.Path()};
    System mSystem;
    // Never initialized, so no test here opens a real window or video mode.
    Window mWindow{"Vaultkeep", Size::Make(1280, 768), false};
    EventLog* mState = nullptr; // owned by the System
};
} // namespace

TEST_F(EventPumpTest, LeftClickAndDrag)
{
    // The first motion has no button held and still arrives as a move, so hovering is reported as
    // well as dragging.
    Feed({Motion(0, 5, 5), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
          Motion(SDL_BUTTON(1), 30, 40), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41)});
    EXPECT_EQ(mState->events, Events({"move@5,5", "down@10,20", "move@30,40", "up@31,41"}));
}

TEST_F(EventPumpTest, EveryButtonPressesPointerZero)
{
    Feed({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 1),
          // A wheel notch arrives as a press and a release.
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP, 2, 2),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELUP, 2, 2)});
    EXPECT_EQ(mState->events, Events({"down@1,1", "up@1,1", "down@2,2", "up@2,2"}));
}

TEST_F(EventPumpTest, RightDragReleasesAtFirstMotion)
{
    // Motion with only the right button held has bit 0 clear.
    Feed({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1), Motion(SDL_BUTTON(3), 2, 2),
          Motion(SDL_BUTTON(3), 3, 3), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 4, 4)});
    // The press sets pointer 0 down. The first motion has mask 4, with bit 0 clear, and so counts
    // as the release, "up@2,2". The pointer is then no longer pressed, so the next motion is a
    // plain move, and so is the real button release at 4,4.
    EXPECT_EQ(mState->events, Events({"down@1,1", "up@2,2", "move@3,3", "move@4,4"}));
}

TEST_F(EventPumpTest, KeysAreTranslatedAndF5QueuesCodeZero)
{
    Feed({Key(SDL_KEYDOWN, SDLK_w), Key(SDL_KEYUP, SDLK_w), Key(SDL_KEYDOWN, SDLK_F5),
          Key(SDL_KEYDOWN, SDLK_ESCAPE), Key(SDL_KEYDOWN, SDLK_LSHIFT)});
    // The state sees the platform's own codes, not SDL's: W is 39, Escape 1 and left Shift 9. F5
    // still arrives as a key press, with code 0.
    EXPECT_EQ(mState->events, Events({"key+39", "key-39", "key+0", "key+1", "key+9"}));
}

TEST_F(EventPumpTest, CloseRequestEndsTheLoopButLaterEventsStillCount)
{
    mRunning = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The quit comes first in the batch on purpose: the Return behind it must still be translated
    // and delivered.
    Feed({quit, Key(SDL_KEYDOWN, SDLK_RETURN)});
    EXPECT_FALSE(mRunning);
    EXPECT_EQ(mState->events, Events({"key+2"}));
    // mRunning is not part of the fixture, so it is put back for the tests that follow.
    mRunning = true;
}

TEST_F(EventPumpTest, FocusChangesAreIgnored)
{
    // Only the type is set: the state field is 0 and names no kind of focus, so there is nothing
    // to report.
    SDL_Event focus{};
    focus.type = SDL_ACTIVEEVENT;
    Feed({focus});
    EXPECT_TRUE(mState->events.empty());
}

SDL_Event Active(Uint8 gain, Uint8 state)
{
    SDL_Event e{};
    e.type = SDL_ACTIVEEVENT;
    e.active.type = SDL_ACTIVEEVENT;
    // 1 for gained and 0 for lost; state holds the bits of the kinds of focus concerned, and one
    // event can carry several.
    e.active.gain = gain;
    e.active.state = state;
    return e;
}

TEST_F(EventPumpTest, KeyboardFocusAndIconifyingReachTheState)
{
    struct Case
    {
        std::vector<SDL_Event> events;
        Events added;
    };
    // The rows build on each other and must stay in this order, since they share one System and
    // window that remember the focus. "focus+" in the fourth row is due only because the second
    // row lost the focus.
    std::vector<Case> cases = {
        {{Active(0, SDL_APPMOUSEFOCUS)}, {}}, // the pointer leaves the window
        {{Active(0, SDL_APPINPUTFOCUS)}, {"focus-"}},
        {{Active(1, SDL_APPMOUSEFOCUS)}, {}},
        {{Active(1, SDL_APPINPUTFOCUS)}, {"focus+"}},
        // What a click on the window itself can do: out and back in one poll.
        {{Active(0, SDL_APPINPUTFOCUS), Active(1, SDL_APPINPUTFOCUS)}, {}},
        // Iconified, as SDL reports it, then shown again: the keyboard comes back later.
        {{Active(0, SDL_APPACTIVE | SDL_APPINPUTFOCUS), Active(0, SDL_APPMOUSEFOCUS)}, {"focus-"}},
        {{Active(1, SDL_APPACTIVE), Active(1, SDL_APPMOUSEFOCUS)}, {}},
        {{Active(1, SDL_APPINPUTFOCUS)}, {"focus+"}},
    };
    for (const Case& c : cases)
    {
        mState->events.clear();
        for (const SDL_Event& e : c.events)
            window_HandleEvent(&mSystem, &mWindow, e);
        // One call for each row stands for one poll. A loss and a gain within the same row cancel
        // out, so the state hears nothing; split over two rows they would give "focus-" and
        // "focus+".
        mSystem.HandleEvents();
        EXPECT_EQ(mState->events, c.added) << "gain " << int(c.events[0].active.gain) << " state "
                                           << int(c.events[0].active.state);
    }
}

TEST(Window, SizeBeforeInitializeIsZero)
{
    // The size passed in is only a request: until the window is initialized, it reports 0 by 0 and
    // not 1280 by 768.
    Window window("Vaultkeep", Size::Make(1280, 768), false);
    EXPECT_EQ(window.GetSize().width, 0);
    EXPECT_EQ(window.GetSize().height, 0);
}

// In a scaled window the screens see picture pixels; a press on a bar, its drag and its
// release reach nothing, and a drag that leaves the picture is held at its edge.
TEST_F(EventPumpTest, ScaledWindowDeliversPicturePixels)
{
    // The last column is the complete log for the row, so an empty list demands that nothing
    // reached the state. In the third row the press on the bar also swallows the drag and the
    // release over the picture; only the motion after the release counts again.
    struct Case
    {
        const char* name;
        std::vector<SDL_Event> events;
        Events expected;
    } cases[] = {
        {"a click on the picture",
         {Motion(0, 960, 540), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 960, 540),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 960, 540)},
         {"move@640,384", "down@640,384", "up@640,384"}},
        {"a click on a bar",
         {Motion(0, 30, 540), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 540),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 540)},
         {}},
        {"a press on a bar dragged onto the picture",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 540), Motion(SDL_BUTTON(1), 960, 540),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 960, 540), Motion(0, 960, 540)},
         {"move@640,384"}},
        {"a drag from the picture onto a bar",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 960, 540), Motion(SDL_BUTTON(1), 1900, 540),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1910, 540)},
         {"down@640,384", "move@1279,384", "up@1279,384"}},
    };
    // The scale is the smaller of 1920/1280 = 1.5 and 1080/768 = 1.40625. The picture is then 1800
    // wide, with bars of 60 at the left and right. Window x 960 gives (960 - 60) / 1.40625 = 640,
    // and y 540 gives 384. x 30 lies on the left bar; 1900 is past the picture's end at 1860 and
    // is held at 1279.
    present_SetWindow(Size::Make(1920, 1080), Size::Make(1280, 768));
    for (const Case& c : cases)
    {
        mState->events.clear();
        for (const SDL_Event& e : c.events)
            window_HandleEvent(&mSystem, &mWindow, e);
        mSystem.HandleEvents();
        EXPECT_EQ(mState->events, c.expected) << c.name;
    }
    // The scaling is kept outside the fixture, so equal sizes are set again: scale 1 and no bars,
    // as the other tests expect.
    present_SetWindow(Size::Make(1280, 768), Size::Make(1280, 768));
}

// F11 and Alt+Return belong to the window: Alt+Return is no Return for the screen. (This
// window has no video mode, so there is nothing to switch.)
TEST_F(EventPumpTest, AltReturnIsNotAReturn)
{
    SDL_Event altDown = Key(SDL_KEYDOWN, SDLK_RETURN);
    altDown.key.keysym.mod = KMOD_LALT;
    SDL_Event altUp = Key(SDL_KEYUP, SDLK_RETURN);
    altUp.key.keysym.mod = KMOD_LALT;
    // The key is sent with Alt and then without, so the single pair in the log must come from the
    // second round. It also shows that the Alt release is withheld along with its press.
    Feed({altDown, altUp, Key(SDL_KEYDOWN, SDLK_RETURN), Key(SDL_KEYUP, SDLK_RETURN)});
    std::string ret = std::to_string(Platform::KeyReturn);
    EXPECT_EQ(mState->events, Events({"key+" + ret, "key-" + ret}));
    EXPECT_FALSE(mWindow.IsFullscreen());
}
