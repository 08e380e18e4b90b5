// Benchmarks of the grid path search through its real callers: Intruder::CalculateAttackPath
// from an entry door to the secret and Playable::CalculatePath across the map, on the shipped
// levels (doors as loaded, all locked, and with every door unlocked) and on a 128 x 128 map.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "benchsupport.h"
#include "game/screens/gamestate.h"
#include "game/world/doors.h"
#include "game/world/intruder.h"
#include "game/world/playable.h"

namespace
{
struct PathCase
{
    const char* name;
    int level;
    int crowd; // units added to the level first: the search meets them only as live objects
    bool unlockDoors;
    bool intruder; // CalculateAttackPath from above the first entry door to the secret
    IVec start;    // otherwise CalculatePath from start to goal
    IVec goal;
};

const PathCase kCases[] = {
    // All doors are locked when a level starts: the intruder's search exhausts everything it
    // can reach and records the doors that stop it. This is what every new intruder does.
    {"level1/intruder_doors_locked", 1, 0, false, true, IVec(), IVec()},
    {"level1/intruder_doors_unlocked", 1, 0, true, true, IVec(), IVec()},
    {"level1/unit_across_unlocked", 1, 0, true, false, IVec(13, 8), IVec(1, 15)},
    {"level2/intruder_doors_locked", 2, 0, false, true, IVec(), IVec()},
    {"level2/intruder_doors_unlocked", 2, 0, true, true, IVec(), IVec()},
    {"level2/unit_across_unlocked", 2, 0, true, false, IVec(16, 12), IVec(1, 19)},
    // Late in a level: many intruders live, and the search must pick the doors out of them.
    {"level2/intruder_doors_locked_crowd200", 2, 200, false, true, IVec(), IVec()},
    {"open128/corner_to_corner", vkbench::kOpenLevel, 0, false, false, IVec(1, 1), IVec(126, 126)},
    {"open128/across_row", vkbench::kOpenLevel, 0, false, false, IVec(0, 64), IVec(127, 64)},
    // A goal off the map is never matched: the search visits every tile.
    {"open128/unreachable", vkbench::kOpenLevel, 0, false, false, IVec(1, 1), IVec(200, 200)},
};

// The loaded level with the searcher in place; the intruder is owned by the level.
struct Search
{
    Intruder* searcher = nullptr;
    IVec start;
    IVec goal;
    bool attack = false;

    std::vector<IVec> Run()
    {
        if (!attack)
            return searcher->CalculatePath(start, goal);
        searcher->mBlockingDoors.clear();
        return searcher->CalculateAttackPath(start, goal);
    }
};

Search Prepare(const PathCase& c)
{
    GameState* game = vkbench::Game();
    game->LoadLevel(c.level);
    Search s;
    s.attack = c.intruder;
    s.start = c.start;
    s.goal = c.goal;
    for (GameObject* object : game->mObjects)
    {
        Door* door = dynamic_cast<Door*>(object);
        if (door == nullptr)
            continue;
        if (c.unlockDoors && dynamic_cast<EntryDoor*>(door) == nullptr)
            door->TryUnlock();
        if (c.intruder && dynamic_cast<EntryDoor*>(door) != nullptr && s.searcher == nullptr)
            s.start = IVec(static_cast<int>(door->mPosition.x / 32),
                           static_cast<int>(door->mPosition.y / 32) - 1);
    }
    s.searcher = new Intruder(&game->mWorld, Vector(32.0f * s.start.x, 32.0f * s.start.y), 2);
    game->Spawn(s.searcher);
    for (int i = 0; i < c.crowd; i++)
        game->Spawn(new Intruder(&game->mWorld, s.searcher->mPosition + Vector(i % 7, i % 5), 2));
    if (c.intruder)
    {
        GameObject* secret = s.searcher->GetGoal();
        Vector centre = secret->GetCenter();
        s.goal = IVec(static_cast<int>(centre.x / 32), static_cast<int>(centre.y / 32));
    }
    return s;
}

void BM_CalculatePath(benchmark::State& state, const PathCase* c)
{
    Search s = Prepare(*c);
    size_t length = 0;
    for (auto _ : state)
    {
        std::vector<IVec> path = s.Run();
        length = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["path_length"] = static_cast<double>(length);
    state.counters["doors_met"] = static_cast<double>(s.searcher->mBlockingDoors.size());
}

const int kRegistered = []
{
    for (const PathCase& c : kCases)
    {
        std::string name = std::string("BM_CalculatePath/") + c.name;
        benchmark::RegisterBenchmark(name.c_str(), BM_CalculatePath, &c)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

const PathCase* sCountCase = nullptr;
void CountPath()
{
    Search s = Prepare(*sCountCase);
    const int kSearches = 20;
    vkbench::CountBegin();
    for (int i = 0; i < kSearches; i++)
        benchmark::DoNotOptimize(s.Run().size());
    vkbench::CountEnd(kSearches);
}
// One counting workload per case, each a function of its own.
template <int kIndex> void CountPathCase()
{
    sCountCase = &kCases[kIndex];
    CountPath();
}
const bool kCountPaths[] = {
    vkbench::RegisterCount("path/level1/intruder_doors_locked", CountPathCase<0>),
    vkbench::RegisterCount("path/level1/intruder_doors_unlocked", CountPathCase<1>),
    vkbench::RegisterCount("path/level1/unit_across_unlocked", CountPathCase<2>),
    vkbench::RegisterCount("path/level2/intruder_doors_locked", CountPathCase<3>),
    vkbench::RegisterCount("path/level2/intruder_doors_unlocked", CountPathCase<4>),
    vkbench::RegisterCount("path/level2/unit_across_unlocked", CountPathCase<5>),
    vkbench::RegisterCount("path/level2/intruder_doors_locked_crowd200", CountPathCase<6>),
    vkbench::RegisterCount("path/open128/corner_to_corner", CountPathCase<7>),
    vkbench::RegisterCount("path/open128/across_row", CountPathCase<8>),
    vkbench::RegisterCount("path/open128/unreachable", CountPathCase<9>),
};
} // namespace
