// The shipped levels played with a person's limits (see tests/support/humanplayer.h): level 1
// can be won without the pause and nearly always with it, level 2 with the pause, and a squad
// that does nothing loses both. Each case prints one row of the results table; the whole
// table: vk_gl_tests --gtest_filter='HumanPaced*' (VK_HUMAN_RUNS sets the runs per case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/screens/gamestate.h"
#include "humanplayer.h"
#include "shippedlevel.h"

namespace
{
enum Player
{
    Idle,
    NoPause,
    WithPause,
};

struct Results
{
    int runs = 0;
    int wins = 0;
    std::vector<float> lostAfter; // level seconds of every lost run
    std::vector<float> seconds;   // level seconds of every run
    int commands = 0;
};

class HumanPacedTest : public ShippedLevelTest
{
protected:
    static int Runs()
    {
        const char* text = getenv("VK_HUMAN_RUNS");
        int runs = text != nullptr ? atoi(text) : 0;
        return runs > 0 ? runs : 20;
    }

    // Plays the level once per seed; the seed stands for whatever the game drew before.
    Results PlayAll(int level, Player player)
    {
        Results results;
        for (int seed = 1; seed <= Runs(); seed++)
        {
            vktest::HumanOutcome outcome = vktest::PlayRun(
                mGame.get(), level, static_cast<unsigned>(seed),
                {player == Idle, player == WithPause, vktest::HumanPolicy::Expert}, 200);
            results.runs++;
            results.wins += outcome.status == StatusWon;
            results.seconds.push_back(outcome.seconds);
            results.commands += outcome.commands;
            if (outcome.status == StatusFailed)
                results.lostAfter.push_back(outcome.seconds);
        }
        Print(level, player, results);
        return results;
    }

    static void Print(int level, Player player, Results r)
    {
        const char* names[] = {"idle squad", "no pause", "with pause"};
        std::sort(r.seconds.begin(), r.seconds.end());
        float shortest = r.seconds.empty() ? 0 : r.seconds.front();
        float median = r.seconds.empty() ? 0 : r.seconds[r.seconds.size() / 2];
        printf("| level %d | %-10s | %3d runs | %3d won | shortest %5.1f s | median %5.1f s | "
               "%5.1f commands a run |\n",
               level, names[player], r.runs, r.wins, shortest, median,
               r.runs ? static_cast<float>(r.commands) / r.runs : 0.0f);
        fflush(stdout);
    }
};
} // namespace

TEST_F(HumanPacedTest, IdleSquadLosesLevelOneWithinThirtyToNinetySeconds)
{
    Results r = PlayAll(1, Idle);
    EXPECT_EQ(r.wins, 0);
    ASSERT_EQ(static_cast<int>(r.lostAfter.size()), r.runs);
    for (float seconds : r.lostAfter)
    {
        EXPECT_GE(seconds, 30.0f);
        EXPECT_LE(seconds, 90.0f);
    }
}

TEST_F(HumanPacedTest, IdleSquadLosesLevelTwoEveryTime)
{
    Results r = PlayAll(2, Idle);
    EXPECT_EQ(static_cast<int>(r.lostAfter.size()), r.runs);
}

TEST_F(HumanPacedTest, LevelOneIsWonInHalfTheRunsWithoutPause)
{
    Results r = PlayAll(1, NoPause);
    EXPECT_GE(2 * r.wins, r.runs);
}

TEST_F(HumanPacedTest, LevelOneIsWonInNineOfTenRunsWithPause)
{
    Results r = PlayAll(1, WithPause);
    EXPECT_GE(10 * r.wins, 9 * r.runs);
}

TEST_F(HumanPacedTest, LevelTwoIsWonInHalfTheRunsWithPauseAndNeedsIt)
{
    Results paused = PlayAll(2, WithPause);
    Results unpaused = PlayAll(2, NoPause);
    EXPECT_GE(2 * paused.wins, paused.runs);
    EXPECT_GT(paused.wins, unpaused.wins) << "the harder level should reward the pause";
}
