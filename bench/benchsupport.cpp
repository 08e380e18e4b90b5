// Shared set-up of the benchmarks: program bring-up, generated levels and the busy level.
#include "benchsupport.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/system.h"
#include "app/window.h"
#include "game/gameobject.h"
#include "game/gamestate.h"
#include "game/intruder.h"
#include "game/objects.h"
#include "game/playable.h"
#include "levelfixture.h"
#include "render/gprogram.h"
#include "tempdir.h"

namespace vkbench
{
namespace
{
System* sSystem = nullptr;
Window* sWindow = nullptr;
// Lives for the whole process; the per-user folder points here meanwhile.
vktest::TempDir* sFolder = nullptr;
vktest::ConfigFolderScope* sFolderScope = nullptr;

const int kSquadTypes = 2;   // types 0 and 1 are the squad
const int kIntruderType = 2; // the type entry doors give their intruders
} // namespace

const std::vector<std::string>& BusyLevelRows()
{
    // 39 x 22 tiles, drawn from window pixel (32, 64) to (1280, 768).
    static const std::vector<std::string> rows = {
        "#######################################", "#.....#...........^...........#.......#",
        "#.....#.......................L...XX..#", "#..+..L.......................#...XX..#",
        "#.....#.......##.......##.....#.......#", "###L###.......##.......##.....###L#####",
        "#.....................................#", "#.....................................#",
        "#.......#.........................#...#", "#.......#.........gggg............#...#",
        "#.......#.........gggg............#...#", "#.................gggg................#",
        "#.................................+...#", "#......##.........................##..#",
        "#......##.........................##..#", "#.....................................#",
        "###L######.........###.........####L###", "#........#.........#.#.........#......#",
        "#........L.........#.#.........L......#", "#........#.....................#......#",
        "#........#.....................#......#", "#######E###########E###########E#######",
    };
    return rows;
}

void WriteLevels()
{
    const std::vector<std::string>& busy = BusyLevelRows();
    for (const std::string& row : busy)
    {
        if (row.size() != busy[0].size())
        {
            fprintf(stderr, "vk_bench: the busy level's rows differ in length\n");
            exit(1);
        }
    }
    std::vector<std::string> open(128, std::string(128, '.'));
    auto write = [](int level, const std::vector<std::string>& rows) {
        return vktest::WriteLevelPng(sFolder->File("level" + std::to_string(level) + ".png"), rows);
    };
    if (!write(kBusyLevel, busy) || !write(kOpenLevel, open) || !write(kTinyLevel, {"."}))
    {
        fprintf(stderr, "vk_bench: cannot write the generated levels\n");
        exit(1);
    }
}

System* Env()
{
    if (sSystem != nullptr)
        return sSystem;
    if (getenv("DISPLAY") == nullptr)
    {
        fprintf(stderr, "vk_bench needs an X display (scripts/bench.sh starts Xvfb)\n");
        exit(1);
    }
    sFolder = new vktest::TempDir();
    sFolderScope = new vktest::ConfigFolderScope(sFolder->Path());
    WriteLevels();
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
    {
        fprintf(stderr, "vk_bench: SDL_Init failed: %s\n", SDL_GetError());
        exit(1);
    }
    sSystem = new System();
    sWindow = new Window("Vaultkeep", Size::Make(1280, 768), false);
    sWindow->Initialize();
    Size size = sWindow->GetSize();
    sSystem->SurfaceCreated();
    sSystem->SurfaceChanged(size.width, size.height);
    sSystem->ChangeState(sSystem->mIntroState);
    fprintf(stderr, "GL: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return sSystem;
}

void Shutdown()
{
    if (sSystem == nullptr)
        return;
    delete sWindow;
    sWindow = nullptr;
    delete sSystem;
    sSystem = nullptr;
    SDL_Quit();
    delete sFolderScope;
    sFolderScope = nullptr;
    delete sFolder;
    sFolder = nullptr;
}

std::string FolderPath()
{
    return sFolder != nullptr ? sFolder->Path() : std::string();
}

GameState* Game()
{
    return static_cast<GameState*>(Env()->mGameState);
}

State* Title()
{
    return Env()->mIntroState;
}

std::vector<IVec> FloorTiles(const GameState* game)
{
    std::vector<IVec> tiles;
    for (int y = 0; y < game->mImage->height; y++)
        for (int x = 0; x < game->mImage->width; x++)
        {
            unsigned int c = game->Clr(x, y);
            if (c == PixelWhite || c == PixelGreen || c == PixelOrange)
                tiles.push_back(IVec(x, y));
        }
    return tiles;
}

void SetUpBusyLevel(GameState* game, int units, int warmup)
{
    game->LoadLevel(kBusyLevel);
    std::vector<IVec> floor = FloorTiles(game);
    int width = game->mImage->width;
    // The intruders start in the left third, the squad in the right third, with the open
    // middle between them: they see each other across it and shoot.
    std::vector<IVec> left, right;
    for (const IVec& t : floor)
    {
        if (t.y < 6 || t.y > 15)
            continue;
        if (t.x < width / 3)
            left.push_back(t);
        else if (t.x >= width - width / 3)
            right.push_back(t);
    }
    std::vector<Playable*> squad;
    std::vector<Intruder*> intruders;
    for (int i = 0; i < units; i++)
    {
        bool isIntruder = i % 2 == 1;
        const std::vector<IVec>& side = isIntruder ? left : right;
        int k = i / 2;
        // A stride that shares no factor with the count spreads the first units over the whole
        // side; later ones fill in between.
        size_t stride = side.size() % 53 == 0 ? 59 : 53;
        IVec tile = side[(static_cast<size_t>(k) * stride) % side.size()];
        // More units than tiles share a tile, a few units apart.
        float shift = static_cast<float>((k / side.size()) % 4) * 3.0f;
        Vector corner(32.0f * tile.x + 5 + shift, 32.0f * tile.y + 5 + shift);
        if (isIntruder)
        {
            Intruder* intruder = new Intruder(game, corner, kIntruderType);
            intruders.push_back(intruder);
            game->Spawn(intruder);
        }
        else
        {
            Playable* unit = new Playable(game, corner, k % kSquadTypes);
            squad.push_back(unit);
            game->Spawn(unit);
        }
    }
    // As a player would: every squad unit is sent after one of the intruders.
    for (size_t i = 0; i < squad.size() && !intruders.empty(); i++)
        squad[i]->InteractWith(intruders[i % intruders.size()]);
    for (int i = 0; i < warmup; i++)
        game->Update(0.016f);
}

int CountBullets(const GameState* game)
{
    int n = 0;
    for (const GameObject* object : game->mObjects)
        if (dynamic_cast<const Bullet*>(object) != nullptr)
            n++;
    return n;
}

void RunFrame(State* state, GameState* game)
{
    System* system = Env();
    // The System draws its current state; the harness points it at the one being measured.
    system->mCurrentState = state;
    glEnable(GL_MULTISAMPLE);
    if (game != nullptr)
        game->Update(0.016f);
    system->DrawFrame();
    glDisable(GL_MULTISAMPLE);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        fprintf(stderr, "vk_bench: OpenGL error 0x%x\n", error);
        exit(1);
    }
    SDL_GL_SwapBuffers();
    glFinish();
}

void DrawOnly(State* state)
{
    System* system = Env();
    system->mCurrentState = state;
    system->DrawFrame();
    glFinish();
}
} // namespace vkbench
