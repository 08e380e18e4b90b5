// Shared set-up of the benchmarks: program bring-up, generated levels and the busy level.
#include "benchsupport.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/system.h"
#include "app/window.h"
#include "busylevel.h"
#include "game/screens/gamestate.h"
#include "game/screens/screens.h"
#include "game/world/gameobject.h"
#include "game/world/intruder.h"
#include "game/world/objects.h"
#include "game/world/playable.h"
#include "levelfixture.h"
#include "render/gprogram.h"
#include "tempdir.h"

namespace vkbench
{
namespace
{
// Non-null means the program is up: Env returns it at once and Shutdown does nothing without it.
System* sSystem = nullptr;
Window* sWindow = nullptr;
// Lives for the whole process; the per-user folder points here meanwhile.
vktest::TempDir* sFolder = nullptr;
vktest::ConfigFolderScope* sFolderScope = nullptr;
} // namespace

const std::vector<std::string>& BusyLevelRows()
{
    return vktest::BusyLevelRows();
}

void WriteLevels()
{
    const std::vector<std::string>& busy = BusyLevelRows();
    for (const std::string& row : busy)
    {
        // Every row is compared with the first, so a ragged level ends the run here, before any
        // picture is written.
        if (row.size() != busy[0].size())
        {
            fprintf(stderr, "vk_bench: the busy level's rows differ in length\n");
            exit(1);
        }
    }
    std::vector<std::string> open(128, std::string(128, '.'));
    // Builds the file name from the level number, so kBusyLevel (50) becomes level50.png. It
    // dereferences sFolder, so Env must have created the folder first.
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
    // The folder and its scope come before the System is constructed, so that no personal options
    // or data are read.
    sFolder = new vktest::TempDir();
    sFolderScope = new vktest::ConfigFolderScope(sFolder->Path());
    WriteLevels();
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
    {
        fprintf(stderr, "vk_bench: SDL_Init failed: %s\n", SDL_GetError());
        exit(1);
    }
    sSystem = new System();
    sSystem->mScreenMakers = screens_Makers();
    // VK_BENCH_FULLSCREEN=1 measures the picture scaled into a full-screen window.
    const char* fullscreen = getenv("VK_BENCH_FULLSCREEN");
    sWindow = new Window("Vaultkeep", Size::Make(1280, 768),
                         fullscreen != nullptr && strcmp(fullscreen, "1") == 0);
    sWindow->Initialize();
    // Asks the window for its real size, because in full screen it may differ from the 1280 x 768
    // requested.
    Size size = sWindow->GetSize();
    sSystem->SurfaceCreated();
    sSystem->SurfaceChanged(size.width, size.height);
    sSystem->ChangeState(sSystem->mIntroState);
    // glGetString needs a current GL context, so this can only follow the window's set-up.
    fprintf(stderr, "GL: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return sSystem;
}

void Shutdown()
{
    if (sSystem == nullptr)
        return;
    // SDL_Quit waits until the window and the System are gone, and the scope goes before the
    // folder it points at. Each pointer is cleared, so a second call returns early.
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
    // Empty before Env has run and again after Shutdown.
    return sFolder != nullptr ? sFolder->Path() : std::string();
}

GameState* Game()
{
    // Goes through Env, so the first call may bring the whole program up. The cast is unchecked.
    return static_cast<GameState*>(Env()->mGameState);
}

State* Title()
{
    return Env()->mIntroState;
}

std::vector<IVec> FloorTiles(const GameState* game)
{
    return vktest::FloorTiles(game);
}

void SetUpBusyLevel(GameState* game, int units, int warmup)
{
    vktest::SetUpBusyLevel(game, kBusyLevel, units, warmup);
}

int CountBullets(const GameState* game)
{
    int n = 0;
    // The cast also matches classes derived from Bullet.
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
    // A fixed step, not measured time, so the simulation advances equally however long a frame
    // takes. With a null game the frame is only drawn.
    if (game != nullptr)
        game->Update(0.016f);
    system->DrawFrame();
    glDisable(GL_MULTISAMPLE);
    // GL keeps an error flag until it is read, so an error raised earlier, for instance in
    // DrawOnly, which does not check, is reported here too.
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
    // The state stays current after the call; nothing restores the previous one.
    system->mCurrentState = state;
    system->DrawFrame();
    glFinish();
}
} // namespace vkbench
