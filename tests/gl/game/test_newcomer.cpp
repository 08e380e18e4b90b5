// The shipped levels as a newcomer plays them (tests/support/humanplayer.h, the newcomer's
// policy) with the designed rules and with every assist on, beside the expert and an idle
// squad. With the assists a newcomer wins level 1 nearly always with the pause and half the
// time without it, and level 2 half the time with it; an idle squad that returns fire still
// loses level 1. Each case prints its rows of the results table; the whole table:
// vk_gl_tests --gtest_filter='Newcomer*' (VK_HUMAN_RUNS sets the runs per row).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/options.h"
#include "game/screens/gamestate.h"
#include "humanplayer.h"
#include "shippedlevel.h"

namespace
{
enum Player
{
    Idle,
    NewcomerNoPause,
    NewcomerWithPause,
    ExpertWithPause,
};

enum Rules
{
    Designed,
    Assisted,
};

struct Results
{
    int runs = 0;
    int wins = 0;
    float lostFirst = 0; // level seconds of the earliest lost run, 0 when none was lost
    std::vector<float> seconds;
    int commands = 0;
};

class NewcomerTest : public ShippedLevelTest
{
protected:
    void TearDown() override
    {
        Options.Reset();
        ShippedLevelTest::TearDown();
    }

    static int Runs()
    {
        const char* text = getenv("VK_HUMAN_RUNS");
        int runs = text != nullptr ? atoi(text) : 0;
        return runs > 0 ? runs : 20;
    }

    static void SetRules(Rules rules, bool returnFireOnly = false)
    {
        Options.Reset();
        const char* text = rules == Designed ? ""
                           : returnFireOnly
                               ? "Game_SquadReturnsFire=1\n"
                               : "Game_SquadReturnsFire=1\nGame_AttackFollowsTarget=1\n"
                                 "Game_SpreadOnMove=1\n";
        std::vector<char> buffer(text, text + strlen(text) + 1);
        Options.Parse(buffer.data());
    }

    // Plays the level once per seed; the seed stands for whatever the game drew before.
    Results PlayAll(int level, Player player, Rules rules, const char* name)
    {
        Results results;
        for (int seed = 1; seed <= Runs(); seed++)
        {
            vktest::RunPlayer who{player == Idle, player != NewcomerNoPause,
                                  player == ExpertWithPause ? vktest::HumanPolicy::Expert
                                                            : vktest::HumanPolicy::Newcomer};
            vktest::HumanOutcome outcome =
                vktest::PlayRun(mGame.get(), level, static_cast<unsigned>(seed), who, 200);
            results.runs++;
            results.wins += outcome.status == StatusWon;
            results.seconds.push_back(outcome.seconds);
            results.commands += outcome.commands;
            if (outcome.status == StatusFailed &&
                (results.lostFirst == 0 || outcome.seconds < results.lostFirst))
                results.lostFirst = outcome.seconds;
        }
        std::vector<float> sorted = results.seconds;
        std::sort(sorted.begin(), sorted.end());
        printf("| level %d | %-8s | %-19s | %3d runs | %3d won | first loss %5.1f s | median "
               "%5.1f s | %5.1f commands a run |\n",
               level, rules == Designed ? "designed" : "assists", name, results.runs, results.wins,
               results.lostFirst, sorted[sorted.size() / 2],
               static_cast<float>(results.commands) / results.runs);
        fflush(stdout);
        return results;
    }

    // Every player on one level under one set of rules.
    void Table(int level, Rules rules, Results* newcomerPause, Results* newcomerNoPause)
    {
        SetRules(rules);
        PlayAll(level, Idle, rules, "idle squad");
        *newcomerNoPause = PlayAll(level, NewcomerNoPause, rules, "newcomer, no pause");
        *newcomerPause = PlayAll(level, NewcomerWithPause, rules, "newcomer, with pause");
        PlayAll(level, ExpertWithPause, rules, "expert, with pause");
    }
};
} // namespace

TEST_F(NewcomerTest, WithTheAssistsANewcomerWinsLevelOne)
{
    Results pause, noPause;
    Table(1, Designed, &pause, &noPause);
    Table(1, Assisted, &pause, &noPause);
    EXPECT_GE(10 * pause.wins, 9 * pause.runs) << "with the pause";
    EXPECT_GE(2 * noPause.wins, noPause.runs) << "without the pause";
}

TEST_F(NewcomerTest, WithTheAssistsANewcomerWinsLevelTwoHalfTheTimeWithThePause)
{
    Results pause, noPause;
    Table(2, Designed, &pause, &noPause);
    Table(2, Assisted, &pause, &noPause);
    EXPECT_GE(2 * pause.wins, pause.runs);
}

TEST_F(NewcomerTest, AnIdleSquadThatReturnsFireStillLosesLevelOneLater)
{
    SetRules(Designed);
    Results designed = PlayAll(1, Idle, Designed, "idle squad");
    SetRules(Assisted, true);
    Results firing = PlayAll(1, Idle, Assisted, "idle, returns fire");
    EXPECT_EQ(firing.wins, 0) << "the level must not play itself";
    EXPECT_GT(firing.lostFirst, designed.lostFirst);
}
