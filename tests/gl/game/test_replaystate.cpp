// The state text of replays: it names what the digest must cover (places, health, doors,
// orders with their targets), and any change of one of them, down to one step of a float,
// changes the digest, while the same state always gives the same text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/screens/replaystate.h"
#include "levelstate.h"

// Loads one tiny level per test and keeps its unit and door at hand, so that a test can alter the
// live game and dump it again. One test looks for expected fragments in the text, the other
// compares hashes before and after single changes. No game tick runs between dumps, so a
// difference comes from the change alone.
class ReplayStateTest : public LevelStateTest
{
protected:
    void SetUp() override
    {
        LevelStateTest::SetUp();
        // Cells are 32 pixels wide: L in column 3, row 1 gives "door at 96 32".
        Load({"#######", "#0.L.+#", "#..E.X#", "#######"});
        mUnit = All<Playable>().front();
        mDoor = At<Door>(3, 1);
        // A fatal failure in SetUp skips the test body, so the cases can use mDoor unchecked.
        ASSERT_NE(mDoor, nullptr);
    }
    std::string Dump() const { return replaystate_Dump(*mGame); }
    Playable* mUnit = nullptr;
    Door* mDoor = nullptr;
};

TEST_F(ReplayStateTest, TheTextNamesEveryObjectWithItsState)
{
    Intruder* intruder = AddIntruder(4, 1);
    mUnit->InteractWith(intruder);
    std::string text = Dump();
    for (const char* part :
         {"level 1 status 1 paused 0 time 180", "unit at 32 32", "health 100", "door at 96 32",
          "locked 1 broken 0", "entrydoor at 96 64", "spawn 0", "medkit at 160 32",
          "secret at 160 64", "intruder at", "interact 5 target live ", "spawning 0"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    EXPECT_EQ(Dump(), text);
}

TEST_F(ReplayStateTest, EveryChangeOfTheStateChangesTheDigest)
{
    // At x = 32 one float step is about 0.000004, which text rounded to a few decimals would lose.
    struct Case
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a float step of a position",
         [this] { mUnit->mPosition.x = std::nextafter(mUnit->mPosition.x, 1e9f); }},
        {"the desired position", [this] { mUnit->mDesiredPosition.y += 1; }},
        {"health", [this] { mUnit->Damage(1); }},
        {"facing", [this] { mUnit->mFacing = Vector(1, 0); }},
        {"selection", [this] { mUnit->Select(); }},
        {"an order", [this] { mUnit->MoveTo(Vector(32 * 2 + 16, 32 * 2 + 16)); }},
        {"a door's lock", [this] { mDoor->TryUnlock(); }},
        {"a door's opening", [this] { mDoor->mOpening = 3; }},
        {"a broken door", [this] { mDoor->Break(); }},
        {"the countdown", [this] { mGame->mTimeLeft -= 0.001f; }},
        {"the status", [this] { mGame->EndGame(); }},
        {"the pause", [this] { mGame->mPaused = true; }},
    };
    // Changes pile up and are not undone, hence a fresh hash before each.
    for (const Case& c : cases)
    {
        uint64_t before = replaystate_Hash(Dump());
        c.change();
        EXPECT_NE(replaystate_Hash(Dump()), before) << c.what;
    }
}
