// Test helper for the level world's tests: a level world of its own with a level drawn as rows
// of characters in a temporary per-user folder, and look-ups of the objects the level made. No
// window, no GL, no sound.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/world/doors.h"
#include "game/world/intruder.h"
#include "game/world/level.h"
#include "game/world/objects.h"
#include "game/world/playable.h"
#include "levelfixture.h"
#include "tempdir.h"

namespace vktest
{
// Counts what the world reports, for tests of when it reports.
class CountingEvents : public LevelEvents
{
public:
    void Shot(Vector, Vector) override { shots++; }
    void Ricochet(Vector, Vector, Vector) override { ricochets++; }
    void UnitHit(Vector, Vector) override { hits++; }
    void UnitDown(Vector, bool) override { downs++; }
    void DoorBroken(Vector) override { doorsBroken++; }
    void DoorFixed(Vector) override { doorsFixed++; }
    void DoorOpened(Vector, bool) override { doorsOpened++; }
    void IntruderIn(Vector) override { intrudersIn++; }
    void LevelWon() override { won++; }
    void LevelLost() override { lost++; }

    int shots = 0, ricochets = 0, hits = 0, downs = 0, doorsBroken = 0, doorsFixed = 0,
        doorsOpened = 0, intrudersIn = 0, won = 0, lost = 0;
};
} // namespace vktest

// The level world that a level under test runs in: the level itself (or, for the level
// screen's tests, the screen's; see levelstate.h).
inline Level* WorldOf(Level* level)
{
    return level;
}

// What the level tests share, over a Game that is the level world or the level screen: a
// temporary per-user folder, a level drawn as rows of characters, and look-ups of the objects
// the level made.
template <class Game> class LevelHelpers
{
protected:
    // The world of the level under test, for objects made by the tests.
    Level* World() const { return WorldOf(mGame.get()); }

    // Writes the picture as "level1.png" into the temporary per-user folder and loads it.
    void Load(const std::vector<std::string>& rows)
    {
        ASSERT_TRUE(vktest::WriteLevelPng(mDir.File("level1.png"), rows));
        mGame->LoadLevel(1);
        ASSERT_NE(mGame->mImage, nullptr);
        ASSERT_EQ(mGame->mImage->width, static_cast<int>(rows[0].size()));
    }

    // The live objects of a class, in list order (not owned).
    template <class T> std::vector<T*> All() const
    {
        std::vector<T*> found;
        for (GameObject* object : mGame->mObjects)
            if (T* t = dynamic_cast<T*>(object))
                found.push_back(t);
        return found;
    }

    // The object of the class standing with its top-left corner on the tile, or null.
    template <class T> T* At(int x, int y) const
    {
        for (T* t : All<T>())
            if (t->mPosition == Vector(32.0f * x, 32.0f * y))
                return t;
        return nullptr;
    }

    // A new intruder, live at once, with its top-left corner at the tile's corner.
    Intruder* AddIntruder(int x, int y)
    {
        Intruder* intruder = new Intruder(World(), Vector(32.0f * x, 32.0f * y), 2);
        mGame->Spawn(intruder);
        return intruder;
    }

    // Full level updates with the frame time of the 16 ms limiter.
    void Run(int updates)
    {
        for (int i = 0; i < updates; i++)
            mGame->Update(0.016f);
    }

    static IVec TileOfCenter(const GameObject* object)
    {
        Vector c = object->GetCenter();
        return IVec(static_cast<int>(c.x / 32), static_cast<int>(c.y / 32));
    }

    vktest::TempDir mDir;
    std::unique_ptr<vktest::ConfigFolderScope> mFolder; // the per-user folder is mDir meanwhile
    std::unique_ptr<Game> mGame;
};

// Level world tests: the world alone, with no window, no GL and no sound.
class LevelWorldTest : public ::testing::Test, public LevelHelpers<Level>
{
protected:
    // The helpers' Run, not the test framework's own.
    using LevelHelpers<Level>::Run;

    void SetUp() override
    {
        mFolder.reset(new vktest::ConfigFolderScope(mDir.Path()));
        mGame.reset(new Level());
    }
    void TearDown() override
    {
        mGame.reset();
        mFolder.reset();
    }
};
