// Fuzzer of level loading: any bytes as the level image "level1.png", loaded by the level state
// and then played for several hundred updates with commands derived from the input (selection
// boxes, clicks that give orders, steering keys, Escape to the title and Return back).
//
// The level state needs GL when it is built (textures, font texts). This fuzzer runs without a
// GL context: with no context current, the GL library ignores every call, so the textures and
// buffers are empty names while the game logic, the level image and all objects are real.
// Nothing is drawn; drawing is covered by the GL tests and the play-throughs of the real program.
#include <GL/gl.h>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/system.h"
#include "core/platform.h"
#include "fuzzsupport.h"
#include "game/gamestate.h"

namespace
{
// A level that is not 8-bit RGBA ends the process by design, after the report.
const std::vector<fuzz::DesignedFailure> kLevelFormat = {
    {"mImage->internalFormat == GL_RGBA", "src/game/gamestate", "LoadLevel"},
};
// Enough for an intruder from every entry door (one each 600 ticks) to arrive and act.
const int kUpdates = 700;
// Larger pictures are loaded but not played: the path search of a click costs time in the
// number of tiles, and the fuzzer's time goes further on many small levels.
const long kMaxPlayedTiles = 128 * 128;
const int kKeys[] = {
    Platform::KeyLeft,  Platform::KeyRight, Platform::KeyUp,     Platform::KeyDown,
    Platform::KeyA + 0, Platform::KeyA + 3, Platform::KeyA + 18, Platform::KeyA + 22,
    Platform::KeyShift, Platform::KeySpace, Platform::KeyNone,   Platform::KeyReturn,
};

System* sSystem = nullptr;

// Window pixel of a world point: the level is drawn shifted by (32, 64).
int WindowX(int world)
{
    return world + 32;
}
int WindowY(int world)
{
    return world + 64;
}

void Press(int type, int x, int y)
{
    sSystem->TouchEvent(0, type, x, y);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Initialize();
    // As main does it, minus the window: the System with its resources and options, both
    // screens and the programs, then the title screen as the first state.
    sSystem = new System();
    sSystem->SurfaceCreated();
    sSystem->ChangeState(sSystem->mIntroState);
    // The first time step is measured from zero; let it pass on the title screen, as it does
    // in the program.
    sSystem->Update();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each run of the program starts with the C library's default random sequence.
    srand(1);
    fuzz::WriteFile("level1.png", data, size);
    GameState* game = static_cast<GameState*>(sSystem->mGameState);
    if (!fuzz::RunExpecting(kLevelFormat, [game] { game->LoadLevel(1); }))
        return 0;
    if (sSystem->mCurrentState != game)
    {
        sSystem->ChangeState(game);
        sSystem->Update();
    }

    int w = game->mImage->width, h = game->mImage->height;
    if (static_cast<long>(w) * h > kMaxPlayedTiles)
        return 0;
    int right = WindowX(32 * w), bottom = WindowY(32 * h);
    fuzz::Lcg random(fuzz::Hash(data, size));
    auto anyX = [&] { return static_cast<int>(random.Next(right + 64)) - 16; };
    auto anyY = [&] { return static_cast<int>(random.Next(bottom + 64)) - 16; };

    // Everything selected first, so that the orders reach every unit.
    Press(1, 0, 0);
    Press(0, right + 4, bottom + 4);
    Press(2, right + 4, bottom + 4);
    sSystem->Update();

    std::vector<int> held;
    bool backToPlay = false;
    for (int i = 0; i < kUpdates; i++)
    {
        if (backToPlay)
        {
            sSystem->KeyDown(Platform::KeyReturn);
            sSystem->KeyUp(Platform::KeyReturn);
            backToPlay = false;
        }
        uint32_t what = random.Next(1000);
        if (what < 30)
        {
            int x = anyX(), y = anyY();
            Press(1, x, y);
            Press(2, x + static_cast<int>(random.Next(3)), y);
        }
        else if (what < 45)
        {
            Press(1, anyX(), anyY());
            Press(0, anyX(), anyY());
            Press(2, anyX(), anyY());
        }
        else if (what < 75)
        {
            int key = kKeys[random.Next(sizeof kKeys / sizeof kKeys[0])];
            sSystem->KeyDown(key);
            held.push_back(key);
        }
        else if (what < 100 && !held.empty())
        {
            sSystem->KeyUp(held.back());
            held.pop_back();
        }
        else if (what < 102)
        {
            sSystem->KeyDown(Platform::KeyEscape);
            sSystem->KeyUp(Platform::KeyEscape);
            backToPlay = true;
        }
        sSystem->Update();
    }
    for (int key : held)
        sSystem->KeyUp(key);
    sSystem->Update();
    return 0;
}
