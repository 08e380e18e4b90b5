// Benchmarks of whole frames under the X server's software GL: GameState::Draw of the busy
// level, the title screen's Draw, and the full frame (update, draw, error check, swap).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>
#include <sys/resource.h>

#include "app/system.h"
#include "benchsupport.h"
#include "game/screens/gamestate.h"
#include "game/screens/leveleffects.h"
#include "render/drawing.h"

namespace
{
using vkbench::Game;

const int kCycle = 120;  // updates between rebuilds of the busy level, as in BM_Update
const int kWarmup = 300; // as in BM_Update: the fight has begun

// Page faults of the whole process so far (the rasteriser's threads included).
long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Wall time is what the frame budget is about; the CPU column then shows the whole process,
// the rasteriser's threads included.
void BM_DrawLevel(benchmark::State& state)
{
    GameState* game = Game();
    vkbench::SetUpBusyLevel(game, static_cast<int>(state.range(0)), kWarmup);
    for (auto _ : state)
        vkbench::DrawOnly(game);
    state.counters["objects"] = static_cast<double>(game->mObjects.size());
    state.counters["particles"] = game->mEffects->GetAliveCount();
}
BENCHMARK(BM_DrawLevel)
    ->Arg(0) // the level's own doors, camera, medkits and secret: mostly the two full layers
    ->Arg(10)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The busy level with every particle pool full (flashes, sparks, debris, bursts, dust): the
// most the effects can add to a frame, as the pools are fixed.
void BM_DrawLevelFullEffects(benchmark::State& state)
{
    GameState* game = Game();
    vkbench::SetUpBusyLevel(game, static_cast<int>(state.range(0)), kWarmup);
    for (int i = 0; i < 300; i++)
    {
        Vector at(64.0f + (i * 37) % 1100, 64.0f + (i * 53) % 600);
        game->mEffects->Shot(at, Vector(1, 0));
        game->mEffects->Ricochet(at, Vector(1, 0), Vector(-1, 0));
        game->mEffects->UnitDown(at, i % 2 == 0);
        game->mEffects->DoorBroken(at);
    }
    for (auto _ : state)
        vkbench::DrawOnly(game);
    state.counters["particles"] = game->mEffects->GetAliveCount();
}
BENCHMARK(BM_DrawLevelFullEffects)
    ->Arg(200)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The level screen of a one-tile level: the background over the whole window, one tile and the
// HUD line. Set against BM_DrawLevel/0 it shows what the map of 39 x 22 tiles costs.
void BM_DrawTinyLevel(benchmark::State& state)
{
    GameState* game = Game();
    game->LoadLevel(vkbench::kTinyLevel);
    for (auto _ : state)
        vkbench::DrawOnly(game);
}
BENCHMARK(BM_DrawTinyLevel)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The level screen of the 128 x 128 open level, of which the window shows 39 x 22 tiles: with
// the map's geometry built only for the tiles in the window it costs what a window-sized
// level costs.
void BM_DrawOpenLevel(benchmark::State& state)
{
    GameState* game = Game();
    game->LoadLevel(vkbench::kOpenLevel);
    for (auto _ : state)
        vkbench::DrawOnly(game);
}
BENCHMARK(BM_DrawOpenLevel)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_DrawTitle(benchmark::State& state)
{
    State* title = vkbench::Title();
    for (auto _ : state)
        vkbench::DrawOnly(title);
}
BENCHMARK(BM_DrawTitle)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The floor under every frame: clearing the window, and presenting it.
void BM_Clear(benchmark::State& state)
{
    vkbench::Env();
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
}
BENCHMARK(BM_Clear)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_Swap(benchmark::State& state)
{
    vkbench::Env();
    for (auto _ : state)
    {
        SDL_GL_SwapBuffers();
        glFinish();
    }
}
BENCHMARK(BM_Swap)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// What one draw call costs the software rasteriser: 1000 small filled rectangles a frame, all
// in one colour (range 0 = 0) or alternating between two (range 0 = 1), so that the colour
// uniform changes before every draw. Units draw their health bars this way.
void BM_FilledRects(benchmark::State& state)
{
    vkbench::Env();
    const bool alternate = state.range(0) == 1;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; i++)
            DrawFilledRect(Vector(static_cast<float>(i % 1000), 100), Vector(24, 6),
                           alternate && i % 2 == 1 ? Color::Black : Color::Green);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FilledRects)
    ->ArgName("alternating")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The frame as the loop runs it, the update included.
void BM_Frame(benchmark::State& state)
{
    GameState* game = Game();
    const int units = static_cast<int>(state.range(0));
    long frames = 0, faults = 0;
    for (auto _ : state)
    {
        if (frames % kCycle == 0)
        {
            state.PauseTiming();
            vkbench::SetUpBusyLevel(game, units, kWarmup);
            state.ResumeTiming();
        }
        long before = PageFaults();
        vkbench::RunFrame(game, game);
        faults += PageFaults() - before;
        frames++;
    }
    state.counters["faults"] = frames > 0 ? static_cast<double>(faults) / frames : 0;
}
BENCHMARK(BM_Frame)
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_FrameTitle(benchmark::State& state)
{
    State* title = vkbench::Title();
    for (auto _ : state)
        vkbench::RunFrame(title, nullptr);
}
BENCHMARK(BM_FrameTitle)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
} // namespace
