// Playability of the shipped levels, shown by runs of the real level logic at the game's tick
// rate: a squad that does nothing loses, a squad that defends sensibly wins.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "game/screens/gamestate.h"
#include "game/world/actions.h"
#include "game/world/doors.h"
#include "game/world/intruder.h"
#include "game/world/objects.h"
#include "game/world/playable.h"
#include "shippedlevel.h"

namespace
{
const float kTick = 1.0f / 60;

struct Outcome
{
    int status;
    float seconds; // level time played until the end
    int intrudersKilled;
};

class PlayabilityTest : public ShippedLevelTest
{
protected:
    // Plays the level with a command policy called every tick, up to the full countdown. The
    // seed stands for what came before: the game never seeds rand(), so the units' idle
    // timers depend on everything the run drew earlier.
    Outcome Play(int level, unsigned seed, const std::function<void(int tick)>& policy)
    {
        srand(seed);
        fflush(stdout);
        testing::internal::CaptureStdout(); // the level picture and the units' log lines
        mGame->LoadLevel(level);
        int tick = 0;
        while (mGame->mStatus == StatusPlaying && tick < 60 * 200)
        {
            if (policy)
                policy(tick);
            mGame->Update(kTick);
            tick++;
        }
        testing::internal::GetCapturedStdout();
        int killed = 0;
        for (GameObject* o : mGame->mDeadObjects)
            if (dynamic_cast<Intruder*>(o) != nullptr)
                killed++;
        return Outcome{mGame->mStatus, tick * kTick, killed};
    }

    std::vector<Playable*> Squad() const
    {
        std::vector<Playable*> squad;
        for (GameObject* o : mGame->mObjects)
            if (Playable* p = dynamic_cast<Playable*>(o); p && !dynamic_cast<Intruder*>(o))
                squad.push_back(p);
        return squad;
    }

    template <class T> std::vector<T*> All() const
    {
        std::vector<T*> found;
        for (GameObject* o : mGame->mObjects)
            if (T* t = dynamic_cast<T*>(o))
                found.push_back(t);
        return found;
    }

    // What a sensible player does, twice a second: the squad holds its start positions; a unit
    // that sees an intruder shoots at the nearest one it sees; a hurt unit goes to heal; the
    // type-1 unit fixes broken doors when nobody is in sight.
    void Defend(int tick)
    {
        if (tick == 0)
        {
            mPosts.clear();
            for (Playable* unit : Squad())
                mPosts.push_back({unit, unit->mPosition + unit->mSize / 2});
            // Open the way to a medkit if none can be reached: the first unit unlocks the door
            // nearest to the nearest medkit.
            Playable* first = mPosts.front().first;
            if (NearestReachableMedkit(first) == nullptr && !All<Medkit>().empty())
            {
                Medkit* medkit = All<Medkit>().front();
                Door* nearest = nullptr;
                float best = 1e9f;
                for (Door* door : All<Door>())
                {
                    float d = (door->GetCenter() - medkit->GetCenter()).GetLength();
                    if (dynamic_cast<EntryDoor*>(door) == nullptr && d < best)
                        best = d, nearest = door;
                }
                if (nearest != nullptr)
                    first->InteractWith(nearest);
            }
        }
        if (tick % 30 != 0)
            return;
        std::vector<Intruder*> intruders = All<Intruder>();
        for (auto& [unit, post] : mPosts)
        {
            if (unit->IsDead())
                continue;
            InteractAction* order = unit->mActions.empty()
                                        ? nullptr
                                        : dynamic_cast<InteractAction*>(unit->mActions.back());
            int doing = order != nullptr ? order->mInteraction : 0;
            if (doing == InteractHeal && unit->mHealth < 100)
                continue;
            Intruder* target = nullptr;
            float best = 1e9f;
            for (Intruder* intruder : intruders)
            {
                float d = (intruder->GetCenter() - unit->GetCenter()).GetLength();
                if (d < best && mGame->CanSee(unit->GetCenter(), intruder->GetCenter()))
                    best = d, target = intruder;
            }
            Medkit* medkit =
                unit->mHealth < 50 && target == nullptr ? NearestReachableMedkit(unit) : nullptr;
            if (medkit != nullptr)
            {
                unit->ClearActions();
                unit->InteractWith(medkit);
                continue;
            }
            if (target != nullptr)
            {
                if (doing != InteractAttack || order->mTarget != target)
                {
                    unit->ClearActions();
                    unit->InteractWith(target);
                }
                continue;
            }
            if (!unit->mActions.empty())
                continue;
            // The broken door nearest to the unit's post lets intruders in soonest; doors far
            // from it are not worth leaving the post for.
            Door* broken = nullptr;
            float nearestDoor = 32 * 10;
            for (Door* door : All<Door>())
            {
                float d = (door->GetCenter() - post).GetLength();
                if (door->IsBroken() && dynamic_cast<EntryDoor*>(door) == nullptr &&
                    d < nearestDoor)
                    nearestDoor = d, broken = door;
            }
            if (broken != nullptr && unit->mType == 1)
                unit->InteractWith(broken);
            else if ((unit->GetCenter() - post).GetLength() > 40)
                unit->MoveTo(post);
        }
    }

    // The medkit nearest to the unit that it has a path to, or null.
    Medkit* NearestReachableMedkit(Playable* unit)
    {
        Medkit* found = nullptr;
        float best = 1e9f;
        IVec from(int(unit->GetCenter().x / 32), int(unit->GetCenter().y / 32));
        for (Medkit* medkit : All<Medkit>())
        {
            float d = (medkit->GetCenter() - unit->GetCenter()).GetLength();
            IVec to(int(medkit->mPosition.x / 32), int(medkit->mPosition.y / 32));
            if (d < best && !unit->CalculatePath(from, to).empty())
                best = d, found = medkit;
        }
        return found;
    }

    std::vector<std::pair<Playable*, Vector>> mPosts; // of the squad's units (not owned)

    void Report(const char* what, int level, unsigned seed, const Outcome& o)
    {
        const char* status = o.status == StatusWon      ? "won"
                             : o.status == StatusFailed ? "lost"
                                                        : "running";
        printf("level %d, seed %u, %s: %s after %.1f s, %d intruders shot\n", level, seed, what,
               status, o.seconds, o.intrudersKilled);
    }
};
} // namespace

namespace
{
const unsigned kSeeds = 8;
} // namespace

TEST_F(PlayabilityTest, DoingNothingLosesBothLevels)
{
    for (int level = 1; level <= 2; level++)
        for (unsigned seed = 1; seed <= kSeeds; seed++)
        {
            Outcome o = Play(level, seed, nullptr);
            Report("idle", level, seed, o);
            EXPECT_EQ(o.status, StatusFailed) << "level " << level << ", seed " << seed;
        }
}

TEST_F(PlayabilityTest, LevelOneIsWonByASensibleDefence)
{
    for (unsigned seed = 1; seed <= kSeeds; seed++)
    {
        Outcome o = Play(1, seed, [this](int tick) { Defend(tick); });
        Report("defended", 1, seed, o);
        EXPECT_EQ(o.status, StatusWon) << "seed " << seed;
        EXPECT_GT(o.intrudersKilled, 0) << "a win should take fighting, not just waiting";
    }
}

TEST_F(PlayabilityTest, LevelTwoIsUsuallyWonByASensibleDefence)
{
    // The harder level: the same defence wins most runs and can lose some.
    unsigned wins = 0;
    for (unsigned seed = 1; seed <= kSeeds; seed++)
    {
        Outcome o = Play(2, seed, [this](int tick) { Defend(tick); });
        Report("defended", 2, seed, o);
        wins += o.status == StatusWon;
    }
    EXPECT_GE(wins, kSeeds * 3 / 4);
}
