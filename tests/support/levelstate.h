// Test helper for the level screen's tests: a level screen of its own, built on a real window,
// with the helpers of the world's tests (levelworld.h).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/system.h"
#include "game/screens/gamestate.h"
#include "glfixture.h"
#include "levelworld.h"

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

// The level screen's world, for the helpers of levelworld.h.
inline Level* WorldOf(GameState* screen)
{
    return &screen->mWorld;
}

// Level screen tests need the GL context (the screen loads textures and texts when built).
class LevelStateTest : public GlTest, public LevelHelpers<GameState>
{
protected:
    // The helpers' Run, not the test framework's own.
    using LevelHelpers<GameState>::Run;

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
