// Benchmarks of the level logic: one whole GameState::Update of the busy level with 10 to 500
// units and intruders, CanSee, MoveObject and LoadLevel.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "benchsupport.h"
#include "game/screens/gamestate.h"
#include "game/world/gameobject.h"
#include "game/world/playable.h"

namespace
{
using vkbench::Game;

// Updates between two rebuilds of the level: about two seconds of play, short enough that
// nobody reaches the secret and few units die, long enough that rebuilding is rare.
const int kCycle = 120;
// Updates run before measuring: the two sides walk into sight of each other, and by about
// update 300 most of them aim and shoot (the bullet count then climbs for a few seconds).
const int kWarmup = 300;

void BM_Update(benchmark::State& state)
{
    GameState* game = Game();
    const int units = static_cast<int>(state.range(0));
    long updates = 0;
    double objects = 0, bullets = 0;
    for (auto _ : state)
    {
        if (updates % kCycle == 0)
        {
            state.PauseTiming();
            vkbench::SetUpBusyLevel(game, units, kWarmup);
            state.ResumeTiming();
        }
        game->Update(0.016f);
        updates++;
        if (game->mStatus != StatusPlaying)
        {
            state.SkipWithError("the level ended while measuring");
            break;
        }
        objects += static_cast<double>(game->mObjects.size());
        bullets += vkbench::CountBullets(game);
    }
    state.counters["objects"] = objects / static_cast<double>(updates);
    state.counters["bullets"] = bullets / static_cast<double>(updates);
}
BENCHMARK(BM_Update)->Arg(0)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(
    benchmark::kMicrosecond);

template <int kUnits> void CountUpdate()
{
    GameState* game = Game();
    vkbench::SetUpBusyLevel(game, kUnits, kWarmup);
    vkbench::CountBegin();
    for (int i = 0; i < kCycle; i++)
        game->Update(0.016f);
    vkbench::CountEnd(kCycle);
}
const bool kCountUpdate10 = vkbench::RegisterCount("update/10", CountUpdate<10>);
const bool kCountUpdate50 = vkbench::RegisterCount("update/50", CountUpdate<50>);
const bool kCountUpdate100 = vkbench::RegisterCount("update/100", CountUpdate<100>);
const bool kCountUpdate200 = vkbench::RegisterCount("update/200", CountUpdate<200>);
const bool kCountUpdate500 = vkbench::RegisterCount("update/500", CountUpdate<500>);

// Pairs of unit centres on the busy level, near and far, in sight and behind walls.
std::vector<std::pair<Vector, Vector>> SightLines(GameState* game, size_t count)
{
    vkbench::SetUpBusyLevel(game, 200, 0);
    std::vector<Vector> centres;
    for (GameObject* object : game->mObjects)
        if (dynamic_cast<Playable*>(object) != nullptr)
            centres.push_back(object->GetCenter());
    std::vector<std::pair<Vector, Vector>> lines;
    srand(1);
    for (size_t i = 0; i < count; i++)
        lines.push_back(std::make_pair(centres[static_cast<size_t>(rand()) % centres.size()],
                                       centres[static_cast<size_t>(rand()) % centres.size()]));
    return lines;
}

void BM_CanSee(benchmark::State& state)
{
    GameState* game = Game();
    std::vector<std::pair<Vector, Vector>> lines = SightLines(game, 1024);
    size_t i = 0;
    long visible = 0;
    for (auto _ : state)
    {
        const auto& line = lines[i++ % lines.size()];
        bool seen = game->CanSee(line.first, line.second);
        benchmark::DoNotOptimize(seen);
        visible += seen ? 1 : 0;
    }
    state.counters["visible"] = static_cast<double>(visible) / static_cast<double>(i);
}
BENCHMARK(BM_CanSee)->Unit(benchmark::kNanosecond);

void CountCanSee()
{
    GameState* game = Game();
    std::vector<std::pair<Vector, Vector>> lines = SightLines(game, 1024);
    vkbench::CountBegin();
    long visible = 0;
    for (const auto& line : lines)
        visible += game->CanSee(line.first, line.second) ? 1 : 0;
    vkbench::CountEnd(static_cast<long>(lines.size()));
    benchmark::DoNotOptimize(visible);
}
const bool kCountCanSee = vkbench::RegisterCount("cansee", CountCanSee);

// One walking step of a unit (3 units, as path following asks for) from many places of the
// busy level in many directions, among `units` other units: each step probes Collides three
// to nine times.
struct Step
{
    Vector from;
    Vector to;
};

std::vector<Step> Steps(GameState* game, int units, size_t count)
{
    vkbench::SetUpBusyLevel(game, units, 0);
    std::vector<IVec> floor = vkbench::FloorTiles(game);
    std::vector<Step> steps;
    srand(2);
    for (size_t i = 0; i < count; i++)
    {
        IVec t = floor[static_cast<size_t>(rand()) % floor.size()];
        float angle = static_cast<float>(rand()) / RAND_MAX * 6.2831853f;
        // Anywhere on the tile, so that some steps run into walls and slide.
        Vector from(32.0f * t.x + static_cast<float>(rand() % 32) - 11,
                    32.0f * t.y + static_cast<float>(rand() % 32) - 11);
        steps.push_back(Step{from, from + Vector(cosf(angle), sinf(angle)) * 3.0f});
    }
    return steps;
}

// As the move phase of Update calls it, with the level's kind index up (range 1 = 1), and as a
// caller outside an update does, where Collides asks every live object (range 1 = 0).
void BM_MoveObject(benchmark::State& state)
{
    GameState* game = Game();
    std::vector<Step> steps = Steps(game, static_cast<int>(state.range(0)), 1024);
    Playable mover(&game->mWorld, Vector(0, 0), 0); // not in the live list, like a unit on its own
    std::unique_ptr<Level::IndexScope> index;
    if (state.range(1) == 1)
        index.reset(new Level::IndexScope(&game->mWorld));
    size_t i = 0;
    for (auto _ : state)
    {
        const Step& s = steps[i++ % steps.size()];
        mover.mPosition = mover.mDesiredPosition = s.from;
        game->MoveObject(&mover, s.from, s.to);
        benchmark::DoNotOptimize(mover.mPosition);
    }
    state.counters["objects"] = static_cast<double>(game->mObjects.size());
}
BENCHMARK(BM_MoveObject)
    ->ArgNames({"units", "in_update"})
    ->ArgsProduct({{10, 200, 500}, {1, 0}})
    ->Unit(benchmark::kNanosecond);

template <int kUnits> void CountMoveObject()
{
    GameState* game = Game();
    std::vector<Step> steps = Steps(game, kUnits, 1024);
    Playable mover(&game->mWorld, Vector(0, 0), 0);
    Level::IndexScope index(&game->mWorld);
    vkbench::CountBegin();
    for (const Step& s : steps)
    {
        mover.mPosition = mover.mDesiredPosition = s.from;
        game->MoveObject(&mover, s.from, s.to);
    }
    vkbench::CountEnd(static_cast<long>(steps.size()));
}
const bool kCountMove200 = vkbench::RegisterCount("moveobject/200", CountMoveObject<200>);
const bool kCountMove500 = vkbench::RegisterCount("moveobject/500", CountMoveObject<500>);

void BM_LoadLevel(benchmark::State& state)
{
    GameState* game = Game();
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state)
        game->LoadLevel(level);
    state.counters["objects"] = static_cast<double>(game->mObjects.size());
}
BENCHMARK(BM_LoadLevel)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(2)
    ->Arg(vkbench::kBusyLevel)
    ->Unit(benchmark::kMicrosecond);

template <int kLevel> void CountLoadLevel()
{
    GameState* game = Game();
    game->LoadLevel(kLevel); // the first load also fills the texture cache
    vkbench::CountBegin();
    for (int i = 0; i < 10; i++)
        game->LoadLevel(kLevel);
    vkbench::CountEnd(10);
}
const bool kCountLoad1 = vkbench::RegisterCount("loadlevel/1", CountLoadLevel<1>);
const bool kCountLoad2 = vkbench::RegisterCount("loadlevel/2", CountLoadLevel<2>);
} // namespace
