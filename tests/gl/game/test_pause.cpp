// The tactical pause: Space and focus loss hold the level still while commands go on, a level
// load starts unpaused, and a pause leaves no trace in the simulation (the banner's place and
// picture are test_pause_banner.cpp's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/system.h"
#include "core/options.h"
#include "core/platform.h"
#include "core/pointer.h"
#include "game/screens/leveleffects.h"
#include "game/world/actions.h"
#include "levelstate.h"

namespace
{
// The step of the scripted run in the last but one test, about 0.0167 s. The other tests count in
// steps of 0.016 s, which is what Run advances by.
const float kTick = 1.0f / 60;

std::string Hex(float value)
{
    // "%a" writes the binary value without rounding, so 1.0f gives "0x1p+0" and two texts match
    // only if the floats are exactly equal. A decimal format with few digits would hide a drift in
    // the last bits.
    char text[64];
    snprintf(text, sizeof(text), "%a", value);
    return text;
}

std::string Hex(Vector v)
{
    return Hex(v.x) + "," + Hex(v.y);
}
} // namespace

// Options is global and outlives a test, so it is reset on both sides of each one: every test
// starts from the defaults and leaves none of its settings to the next.
class PauseTest : public CurrentLevelTest
{
protected:
    void SetUp() override
    {
        CurrentLevelTest::SetUp();
        Options.Reset();
    }
    void TearDown() override
    {
        Options.Reset();
        CurrentLevelTest::TearDown();
    }
    // Replaces all options with the given text, so no entry of an earlier case survives. Parse
    // takes a writable buffer, hence the copy of the literal with its terminator; "" still gives a
    // buffer of one byte.
    void SetOptions(const char* text)
    {
        Options.Reset();
        std::vector<char> buffer(text, text + strlen(text) + 1);
        Options.Parse(buffer.data());
    }
    // A press, one move and a release, all in window coordinates. The level is drawn at (32, 64)
    // in the window, so a level position needs that offset added first.
    void Drag(Vector from, Vector to)
    {
        Pointer pointer;
        pointer.position = from;
        pointer.isDown = true;
        mGame->PointerDown(&pointer);
        pointer.position = to;
        mGame->PointerMoved(&pointer);
        pointer.isDown = false;
        mGame->PointerUp(&pointer);
    }
    // A drag of no length. The level takes it as a click, which gives an order to the selected
    // units instead of drawing a selection box.
    void Click(Vector at) { Drag(at, at); }

    // Everything an update can change, exactly: the countdown, the status, and every live,
    // dead and queued object with its kind's own state.
    std::string Fingerprint() const
    {
        // Dead and queued objects enter by their number alone. Those in mObjects are written out
        // in list order, so a mere change of order shows up as a difference too.
        std::string s = Hex(mGame->mTimeLeft) + " " + std::to_string(mGame->mStatus) + " dead " +
                        std::to_string(mGame->mDeadObjects.size()) + " queued " +
                        std::to_string(mGame->mSpawnQueue.size()) + "\n";
        for (const GameObject* o : mGame->mObjects)
        {
            // typeid on the dereferenced pointer gives the object's real type rather than
            // GameObject, so one kind replaced by another at the same place is noticed.
            s += std::string(typeid(*o).name()) + " " + Hex(o->mPosition) + " " +
                 Hex(o->mDesiredPosition) + " " + Hex(o->mVelocity) + (o->mRemoved ? " R" : "");
            // The casts are separate tests and not an else chain, so an object that is of several
            // of these types gets the part of each.
            if (const Playable* p = dynamic_cast<const Playable*>(o))
            {
                s += " hp " + std::to_string(p->mHealth) + " facing " + Hex(p->mFacing) + " idle " +
                     Hex(p->mIdleTimer) + " " + Hex(p->mIdleTurn) + " orders " +
                     std::to_string(p->mActions.size());
                // front() on an empty queue is undefined, hence the check. Of the waiting orders
                // just the first one's kind is written; the rest count through the size above.
                if (!p->mActions.empty())
                    s += " kind " + std::to_string(p->mActions.front()->mKind);
            }
            if (const Intruder* i = dynamic_cast<const Intruder*>(o))
                s += " scan " + Hex(i->mScanTimer);
            if (const Door* d = dynamic_cast<const Door*>(o))
                s += " door " + std::to_string(d->mOpening) + (d->IsLocked() ? "L" : "") +
                     (d->IsBroken() ? "B" : "");
            if (const EntryDoor* e = dynamic_cast<const EntryDoor*>(o))
                s += " spawn " + Hex(e->mSpawnTimer);
            s += "\n";
        }
        return s;
    }
};

TEST_F(PauseTest, SpaceHoldsEverythingStillAndResumes)
{
    // An entry door whose intruder comes out into the yard, a door, a unit walking, a camera.
    Load({"gggggggggg", "##E#######", "#........#", "#.0...L..#", "#^.......#", "##########"});
    std::vector<Playable*> units = All<Playable>();
    ASSERT_EQ(units.size(), 1u);
    // The centre of tile (8, 2), beyond the door column. After the 30 updates below the unit is
    // still on its way, so the pause has a movement to hold.
    units[0]->MoveTo(Vector(32 * 8 + 16, 32 * 2 + 16));
    Run(30);
    ASSERT_FALSE(mGame->mPaused);

    mGame->KeyDown(0, Platform::KeySpace);
    mGame->KeyUp(0, Platform::KeySpace);
    ASSERT_TRUE(mGame->mPaused);
    std::string before = Fingerprint();
    // Far past the entry door's spawn time, with normal frames and stalls alike.
    for (int i = 0; i < 900; i++)
        mGame->Update(i % 100 == 0 ? 4.0f : 0.016f);
    EXPECT_EQ(Fingerprint(), before);

    mGame->KeyDown(0, Platform::KeySpace);
    EXPECT_FALSE(mGame->mPaused);
    float left = mGame->mTimeLeft;
    Vector at = units[0]->mPosition;
    Run(10);
    // Exactly ten steps, 0.16 s, are gone: the time spent paused is not charged afterwards.
    EXPECT_FLOAT_EQ(mGame->mTimeLeft, left - 10 * 0.016f);
    EXPECT_NE(units[0]->mPosition, at) << "the walk goes on after resuming";
}

TEST_F(PauseTest, EffectsHoldStillWhilePaused)
{
    Load({"..........", "..........", ".........."});
    mGame->mEffects->Shot(Vector(100, 40), Vector(1, 0));
    mGame->mEffects->DoorOpened(Vector(200, 48), true);
    int alive = mGame->mEffects->GetAliveCount();
    // Without live particles the comparison of the two pictures would pass whatever the pause did.
    ASSERT_GT(alive, 0);
    mGame->KeyDown(0, Platform::KeySpace);
    auto frame = [this]()
    {
        // Each picture starts from a cleared window, so nothing of the one before can remain in it
        // and make the two look alike.
        vktest::ClearWindow();
        mGame->Draw();
        return vktest::ReadRegion(0, 0, 1280, 768);
    };
    std::vector<vktest::Pixel> before = frame();
    // 600 steps are 9.6 s. The same run after resuming is long enough for every particle to die,
    // so it would certainly have changed the count here if time had passed.
    Run(600);
    EXPECT_EQ(mGame->mEffects->GetAliveCount(), alive);
    std::vector<vktest::Pixel> after = frame();
    EXPECT_TRUE(memcmp(before.data(), after.data(), before.size() * sizeof(vktest::Pixel)) == 0)
        << "the particles moved while paused";
    mGame->KeyDown(0, Platform::KeySpace);
    Run(600);
    EXPECT_EQ(mGame->mEffects->GetAliveCount(), 0) << "they play out after resuming";
}

TEST_F(PauseTest, SpaceReachesNoUnitWhateverTheSelection)
{
    Load({"..........", ".0........", ".........."});
    Playable* unit = All<Playable>()[0];
    // A box larger than the level, which selects its single unit. The order is given after this,
    // so the action counted below is that one.
    mGame->SelectPlayables(Vector(-100, -100), Vector(1000, 1000));
    ASSERT_EQ(mGame->mSelection.size(), 1u);
    unit->MoveTo(Vector(32 * 8 + 16, 48));
    ASSERT_EQ(unit->mActions.size(), 1u);
    // Any other key reaching the only selected unit clears its orders; Space does not.
    mGame->KeyDown(0, Platform::KeySpace);
    mGame->KeyUp(0, Platform::KeySpace);
    EXPECT_TRUE(mGame->mPaused);
    EXPECT_EQ(unit->mActions.size(), 1u);
    mGame->KeyDown(0, Platform::KeySpace);
    EXPECT_FALSE(mGame->mPaused);
    EXPECT_EQ(unit->mActions.size(), 1u);
}

TEST_F(PauseTest, OrdersGivenWhilePausedAreCarriedOutAfterResuming)
{
    Load({"............", ".0..........", "............", "............"});
    Playable* unit = All<Playable>()[0];
    mGame->KeyDown(0, Platform::KeySpace);
    ASSERT_TRUE(mGame->mPaused);

    // A drag box around the unit (at window (64, 96) to (86, 118)), then a click on the floor.
    Drag(Vector(50, 80), Vector(100, 130));
    ASSERT_EQ(mGame->mSelection.size(), 1u);
    EXPECT_TRUE(unit->IsSelected());
    // Tile (10, 2) has its centre at (336, 80) in the level, which is (368, 144) in the window.
    Vector target(32 + 32 * 10 + 16, 64 + 32 * 2 + 16);
    Click(target);
    ASSERT_EQ(unit->mActions.size(), 1u);
    EXPECT_EQ(unit->mActions.front()->mKind, ActionPathing);
    Vector start = unit->mPosition;
    Run(300);
    EXPECT_EQ(unit->mPosition, start) << "the order waits for the resume";

    mGame->KeyDown(0, Platform::KeySpace);
    Run(300);
    EXPECT_TRUE(unit->mActions.empty()) << "the walk has ended";
    // The offset is taken off again to compare in level coordinates. Less than 32 means that the
    // unit ended within one tile's width of the clicked point.
    EXPECT_LT((unit->GetCenter() - (target - Vector(32, 64))).GetLength(), 32.0f);
}

TEST_F(PauseTest, OnlyALevelInPlayPausesAndEveryLoadStartsUnpaused)
{
    Load({"...."});
    // The status is set directly, without playing to an end. Neither Space nor a loss of focus may
    // pause a level that is already decided.
    for (int status : {StatusFailed, StatusWon})
    {
        mGame->mStatus = status;
        mGame->KeyDown(0, Platform::KeySpace);
        EXPECT_FALSE(mGame->mPaused) << status;
        mGame->FocusChanged(false);
        EXPECT_FALSE(mGame->mPaused) << status;
    }
    // Back to playing first, since Space would otherwise be ignored and there would be no pause
    // for the load to clear.
    mGame->mStatus = StatusPlaying;
    mGame->KeyDown(0, Platform::KeySpace);
    ASSERT_TRUE(mGame->mPaused);
    mGame->LoadLevel(1);
    EXPECT_FALSE(mGame->mPaused);
    // The full countdown shows that the level was really loaded afresh, not just resumed.
    EXPECT_FLOAT_EQ(mGame->mTimeLeft, 180.0f);
}

TEST_F(PauseTest, EscapeWhilePausedReturnsToTheTitle)
{
    Load({"...."});
    mGame->KeyDown(0, Platform::KeySpace);
    mGame->KeyDown(0, Platform::KeyEscape);
    EXPECT_EQ(mSystem->mNextState, mTitle.get());
}

TEST_F(PauseTest, FocusLossPausesUnlessTheOptionsSayNo)
{
    struct Case
    {
        const char* options;
        bool pauses;
    };
    // A missing entry, an unreadable value such as "maybe" and the same key in another section all
    // leave the default, which is to pause. "0" and "false" turn it off, also with a carriage
    // return before the line end.
    for (Case c :
         {Case{"", true}, Case{"Game_PauseOnFocusLoss=1\n", true},
          Case{"Game_PauseOnFocusLoss=0\n", false}, Case{"Game_PauseOnFocusLoss=0\r\n", false},
          Case{"Game_PauseOnFocusLoss=false\n", false}, Case{"Game_PauseOnFocusLoss=true\n", true},
          Case{"Game_PauseOnFocusLoss=maybe\n", true}, Case{"Sound_PauseOnFocusLoss=0\n", true}})
    {
        SetOptions(c.options);
        Load({"...."});
        mGame->FocusChanged(true);
        EXPECT_FALSE(mGame->mPaused) << c.options;
        mGame->FocusChanged(false);
        EXPECT_EQ(mGame->mPaused, c.pauses) << c.options;
        mGame->FocusChanged(true);
        EXPECT_EQ(mGame->mPaused, c.pauses) << "regaining the focus does not resume: " << c.options;
    }
}

TEST_F(PauseTest, TheWindowLosingFocusReachesTheLevelThroughTheSystem)
{
    Load({"...."});
    mSystem->FocusEvent(0, System::FocusShown | System::FocusInput); // iconified
    EXPECT_FALSE(mGame->mPaused) << "nothing is delivered before the System handles events";
    mSystem->HandleEvents();
    EXPECT_TRUE(mGame->mPaused);
    // The two kinds of focus come back in separate events and are delivered together.
    // mFocusDelivered below proves that the gain did arrive, so the level stays paused by its own
    // rule and not for lack of a call.
    mSystem->FocusEvent(1, System::FocusShown);
    mSystem->FocusEvent(1, System::FocusInput);
    mSystem->HandleEvents();
    EXPECT_TRUE(mGame->mPaused);
    EXPECT_TRUE(mSystem->mFocusDelivered);
}

TEST_F(PauseTest, APauseLeavesNoTraceInTheSimulation)
{
    // The shipped first level with a scripted order: once straight through, once with pauses,
    // one of them while the order is given. Every unpaused update must match exactly, and the
    // rand() stream must be where the straight run left it.
    auto play = [this](bool withPauses)
    {
        // Both runs start from the same seed, so any difference between them comes from the
        // pauses.
        srand(11);
        // Text still buffered from before would otherwise be written during the capture and vanish
        // with it.
        fflush(stdout);
        testing::internal::CaptureStdout(); // the level picture and the units' log lines
        mGame->LoadLevel(1);
        std::vector<std::string> trace;
        for (int tick = 0; tick < 1500 && mGame->mStatus == StatusPlaying; tick++)
        {
            // Ticks 400 and 401 put two pauses next to each other with a single update between
            // them. Tick 400 is also when the order is given, so that order is issued while
            // paused.
            bool pause = withPauses && (tick == 100 || tick == 400 || tick == 401);
            if (pause)
            {
                mGame->KeyDown(0, Platform::KeySpace);
                for (int i = 0; i < 50; i++)
                    mGame->Update(i == 7 ? 3.0f : 0.016f);
            }
            if (tick == 400)
            {
                mGame->SelectPlayables(Vector(-1000, -1000), Vector(5000, 5000));
                for (Playable* unit : mGame->mSelection)
                {
                    // The old orders go first, so the walk to tile (3, 3) is the unit's whole
                    // queue in both runs, whatever it was doing.
                    unit->ClearActions();
                    unit->MoveTo(Vector(32 * 3 + 16, 32 * 3 + 16));
                }
            }
            // Resumed before the update that is recorded. The 50 paused updates are left out of
            // the trace, so both traces have one entry per tick and can be compared by index.
            if (pause)
                mGame->KeyDown(0, Platform::KeySpace);
            mGame->Update(kTick);
            trace.push_back(Fingerprint());
        }
        // The next number drawn shows whether the paused updates used up random numbers, even if
        // no object has been affected by them yet.
        trace.push_back("rand " + std::to_string(rand()));
        // Ends the capture. The test library allows one capture at a time, so the second run could
        // not start its own without this.
        testing::internal::GetCapturedStdout();
        return trace;
    };
    std::vector<std::string> straight = play(false);
    // The loop stops early when the level is decided. More than 1000 entries mean that ticks 100,
    // 400 and 401 were all reached.
    ASSERT_GT(straight.size(), 1000u) << "the level lasts long enough to hold the pauses";
    std::vector<std::string> paused = play(true);
    ASSERT_EQ(straight.size(), paused.size());
    for (size_t i = 0; i < straight.size(); i++)
        ASSERT_EQ(straight[i], paused[i]) << "update " << i;
}

TEST_F(PauseTest, TheEndMessageSaysWhatAClickDoes)
{
    ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("level1.png"), {"0...."}));
    // With two files in the folder, level 1 has a next level and level 2 is the last, which gives
    // the two different hints after a win.
    ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("level2.png"), {"..0.."}));
    const char* const allOn = "Game_SquadReturnsFire=1\nGame_AttackFollowsTarget=1\n"
                              "Game_SpreadOnMove=1\n";
    const char* const oneOff = "Game_SquadReturnsFire=1\nGame_AttackFollowsTarget=1\n";
    const char* const toAssists = "Click to try again · Options → Assists make fights easier";
    struct Case
    {
        int level, status;
        const char* options; // the Game section's assists
        const char* message;
        const char* hint;
    };
    // After a defeat the hint points to the assists as long as at least one is off, and drops that
    // once all three are on. After a win the assists play no part and the level number decides.
    for (Case c :
         {Case{1, StatusFailed, "", "You Failed with 2:00 seconds left, try again!", toAssists},
          Case{1, StatusFailed, oneOff, "You Failed with 2:00 seconds left, try again!", toAssists},
          Case{1, StatusFailed, allOn, "You Failed with 2:00 seconds left, try again!",
               "Click to try again"},
          Case{1, StatusWon, "", "You won, nicely done!", "Click for the next level"},
          Case{2, StatusFailed, allOn, "You Failed with 2:00 seconds left, try again!",
               "Click to try again"},
          Case{2, StatusWon, "", "You won, nicely done!",
               "All levels held. Click to return to the title"}})
    {
        SetOptions(c.options);
        mGame->LoadLevel(c.level);
        // 120.5 s shows as "2:00": the half second is dropped, not rounded up.
        mGame->mTimeLeft = 120.5f;
        vktest::ClearWindow();
        mGame->Draw();
        std::vector<vktest::Pixel> before = vktest::ReadRegion(0, 0, 1280, 768);
        // No update runs between the two pictures, so they differ by the end message and its panel
        // alone.
        mGame->mStatus = c.status;
        vktest::ClearWindow();
        mGame->Draw();
        EXPECT_EQ(mGame->mMessageText.mText, c.message);
        EXPECT_EQ(mGame->mEndHintText.mText, c.hint);
        // Two lines of text, the message on the centre line of the window and the hint below
        // it: bands of rows holding light pixels that were not there before.
        std::vector<vktest::Pixel> after = vktest::ReadRegion(0, 0, 1280, 768);
        std::vector<std::pair<int, int>> bands; // first and last row
        for (int y = 64; y < 768; y++)
        {
            bool text = false;
            for (int x = 0; x < 1280 && !text; x++)
            {
                const vktest::Pixel& p = after[y * 1280 + x];
                // Light pixels of the level itself are ruled out by the comparison with the
                // earlier picture; what remains is lettering.
                text = p.r > 150 && p.g > 150 && p.b > 150 &&
                       memcmp(&p, &before[y * 1280 + x], sizeof(p)) != 0;
            }
            if (!text)
                continue;
            // A row directly below the last band extends it, any other opens a new one: rows 370,
            // 371 and 400 give (370, 371) and (400, 400).
            if (!bands.empty() && bands.back().second == y - 1)
                bands.back().second = y;
            else
                bands.push_back(std::make_pair(y, y));
        }
        // Overlapping lines would merge into one band, and a message wrapped onto another line
        // would give a third. This also guards the indexing below.
        ASSERT_EQ(bands.size(), 2u) << c.hint;
        // The window is 768 rows high, so its centre is row 384. The first band must reach it,
        // give or take four rows at its lower edge, and the second must begin below it.
        EXPECT_LE(bands[0].first, 384) << c.hint;
        EXPECT_GE(bands[0].second, 380) << c.hint;
        EXPECT_GT(bands[1].first, 384) << c.hint;
        // The panel darkens the window between the lines and around them.
        int between = (bands[0].second + bands[1].first) / 2;
        // Rows free of lettering: with bands (372, 394) and (420, 436) these are 370, 407 and 438,
        // each sampled at column 640, the middle of the window.
        int rows[] = {bands[0].first - 2, between, bands[1].second + 2};
        for (int y : rows)
        {
            const vktest::Pixel &a = before[y * 1280 + 640], &b = after[y * 1280 + 640];
            EXPECT_LT(b.r + b.g + b.b, a.r + a.g + a.b) << c.hint << " row " << y;
        }
    }
}
