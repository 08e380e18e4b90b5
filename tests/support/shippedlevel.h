// Test helper: a level state that reads only the shipped data, for tests that play the
// shipped levels as they stand.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/screens/gamestate.h"
#include "glfixture.h"
#include "tempdir.h"

class ShippedLevelTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_NE(mSystem, nullptr);
        // An empty per-user folder, so that only the shipped files are read.
        mScope = std::make_unique<vktest::ConfigFolderScope>(mConfig.Path());
        mGame = std::make_unique<GameState>(mSystem);
    }
    void TearDown() override
    {
        mGame.reset();
        mScope.reset();
    }

    vktest::TempDir mConfig;
    std::unique_ptr<vktest::ConfigFolderScope> mScope;
    std::unique_ptr<GameState> mGame;
};
