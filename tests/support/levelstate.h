// Test helper for the unit, interaction and intruder tests: a level state of its own with a
// level drawn as rows of characters, and look-ups of the objects the level made.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/system.h"
#include "game/world/doors.h"
#include "game/screens/gamestate.h"
#include "game/world/intruder.h"
#include "game/world/objects.h"
#include "game/world/playable.h"
#include "glfixture.h"
#include "levelfixture.h"
#include "tempdir.h"

// A screen that does nothing: the switch target of tests that leave the level for the title.
class TitleStandIn : public State
{
public:
    using State::State;
    void Update(float) override {}
    void Draw() override {}
    void EnterState() override {}
    void LeaveState() override {}
    void PointerDown(Pointer*) override {}
    void PointerUp(Pointer*) override {}
    void PointerMoved(Pointer*) override {}
};

// Level state tests need the GL context (the state loads textures and texts when built).
class LevelStateTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_NE(mSystem, nullptr);
        // The level state's texts need their font; a real descriptor with its page stands in
        // under the game's font name, so that these tests do not wait for the game's data.
        CopyTestData("bmfont/angelcode/anton_latin.fnt", "stardos_stencil_bold_314.fnt");
        CopyTestData("bmfont/angelcode/anton_latin_0.png", "anton_latin_0.png");
        mFolder.reset(new vktest::ConfigFolderScope(mDir.Path()));
        mGame.reset(new GameState(mSystem));
    }
    void TearDown() override
    {
        mGame.reset();
        mFolder.reset();
    }

    void CopyTestData(const std::string& from, const std::string& to)
    {
        std::ifstream in(vktest::TestDataPath(from), std::ios::binary);
        ASSERT_TRUE(in.good()) << from;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        mDir.Write(to, bytes.str());
    }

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
        Intruder* intruder = new Intruder(mGame.get(), Vector(32.0f * x, 32.0f * y), 2);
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
    std::unique_ptr<GameState> mGame;
};

// A level state that is the System's current screen, with a title stand-in to switch to.
class CurrentLevelTest : public LevelStateTest
{
protected:
    void SetUp() override
    {
        LevelStateTest::SetUp();
        mTitle = std::make_unique<TitleStandIn>(mSystem);
        mSystem->mIntroState = mTitle.get();
        mSystem->mCurrentState = mGame.get();
    }
    void TearDown() override
    {
        mSystem->mIntroState = nullptr;
        mSystem->mCurrentState = nullptr;
        mSystem->mNextState = nullptr;
        LevelStateTest::TearDown();
    }
    std::unique_ptr<TitleStandIn> mTitle;
};
