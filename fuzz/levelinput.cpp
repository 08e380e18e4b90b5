// The level fuzzers' input: a legend colour per pixel of a small picture, written as a valid
// 8-bit RGBA PNG, and commands played on the level screen (clicks, selection boxes, steering
// keys, waits, intruders let in at once, Escape to the title and Return back).
#include "levelinput.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>
#include <vector>

#include "app/system.h"
#include "core/platform.h"
#include "fuzzsupport.h"
#include "game/screens/gamestate.h"
#include "game/screens/screens.h"
#include "game/world/doors.h"

namespace
{
// A level that is not 8-bit RGBA ends the process by design, after the report. The pictures
// made here always are; the entry stays so that a fault there reads as a designed end.
const std::vector<fuzz::DesignedFailure> kLevelFormat = {
    {"mImage->internalFormat == GL_RGBA", "src/game/gamestate", "LoadLevel"},
};
// Small levels keep each input cheap: the cost of the path search and of the scans of the live
// list grows with the tiles and the objects.
const int kMaxWidth = 16;
const int kMaxHeight = 12;
// Level 2 of the private folder: one floor tile, no objects. Loaded after every input.
const int kRestLevel = 2;
// How often one input may let the intruders in at once.
const int kMaxHurries = 2;
const int kKeys[] = {
    Platform::KeyLeft,  Platform::KeyRight, Platform::KeyUp,     Platform::KeyDown,
    Platform::KeyA + 0, Platform::KeyA + 3, Platform::KeyA + 18, Platform::KeyA + 22,
    Platform::KeyShift, Platform::KeySpace, Platform::KeyNone,   Platform::KeyReturn,
};

// The pixel of one byte. The low four bits choose the legend colour (floor three times and
// walls twice as often as the rest, so that rooms and corridors appear); the high four bits
// give a unit its type and an unknown colour its value.
uint32_t ColourOf(uint8_t b)
{
    uint32_t high = b >> 4;
    switch (b & 15)
    {
    case 0:
    case 1:
        return PixelWhite;
    case 2:
    case 3:
        return PixelBlack;
    case 4:
        return PixelRed;
    case 5:
        return PixelBrown;
    case 6:
        return PixelBlue;
    case 7:
        return PixelMagenta;
    case 8:
        return PixelCyan;
    case 9:
        return PixelUnit | high;
    case 10:
        return PixelGreen;
    case 11:
        return PixelOrange;
    case 12:
        return 0; // fully transparent
    case 13:
        return (PixelUnit | high) & 0xfeffffffu; // a unit's colour with alpha 254: no unit
    case 14:
        return 0xff000000u | high * 0x00111111u; // grey: outside the legend
    default:
        return PixelWhite;
    }
}

// Writes the picture as an 8-bit RGBA PNG (rows top down, no interlacing, fast compression).
void WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        perror(path.c_str());
        abort();
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(4 * static_cast<size_t>(w));
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        fprintf(stderr, "could not write %s\n", path.c_str());
        abort();
    }
    png_init_io(png, file);
    // A picture of a few hundred pixels needs no large compression state, and the default
    // one (some 256 kB, set up and cleared per file) would cost more than the level itself.
    png_set_compression_level(png, 1);
    png_set_compression_mem_level(png, 1);
    png_set_compression_window_bits(png, 9);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++)
    {
        for (int x = 0; x < w; x++)
        {
            uint32_t c = pixels[static_cast<size_t>(y) * w + x];
            for (int k = 0; k < 4; k++)
                row[4 * x + k] = static_cast<uint8_t>(c >> (8 * k));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

void Press(System* system, int type, int x, int y)
{
    system->TouchEvent(0, type, x, y);
}

// Window pixel of the centre of a tile column or row: the map is drawn shifted by (32, 64).
// Tile numbers run two past the map on each side, so that clicks also land beside it.
int WindowX(uint8_t b, int w)
{
    return 32 + 32 * (b % (w + 4) - 2) + 16;
}
int WindowY(uint8_t b, int h)
{
    return 64 + 32 * (b % (h + 4) - 2) + 16;
}
} // namespace

namespace fuzz
{
System* StartGame()
{
    System* system = new System();
    system->mScreenMakers = screens_Makers();
    system->SurfaceCreated();
    system->ChangeState(system->mIntroState);
    // The first time step is measured from zero; let it pass on the title screen, as it does
    // in the program.
    system->Update();
    std::vector<uint32_t> floor = {PixelWhite};
    WritePng(Folder() + "/level" + std::to_string(kRestLevel) + ".png", 1, 1, floor);
    return system;
}

void WriteLevelFromBytes(Bytes& in, int* w, int* h)
{
    WriteLevelFromBytes(in, w, h, kMaxWidth, kMaxHeight);
}

void WriteLevelFromBytes(Bytes& in, int* w, int* h, int maxWidth, int maxHeight)
{
    *w = 1 + in.Next() % maxWidth;
    *h = 1 + in.Next() % maxHeight;
    std::vector<uint32_t> pixels(static_cast<size_t>(*w) * *h); // row by row
    for (uint32_t& pixel : pixels)
        pixel = ColourOf(in.Next());
    WritePng(Folder() + "/level1.png", *w, *h, pixels);
}

void PlayLevel(System* system, Bytes& in, int w, int h, bool selectAll, int maxCommands,
               int maxUpdates)
{
    // Each run of the program starts with the C library's default random sequence.
    srand(1);
    GameState* game = static_cast<GameState*>(system->mGameState);
    if (!RunExpecting(kLevelFormat, [game] { game->LoadLevel(1); }))
        return;
    if (system->mCurrentState != game)
    {
        system->ChangeState(game);
        system->Update();
    }

    // Everything selected first, so that the orders reach every unit; otherwise only the
    // boxes and clicks of the commands select.
    if (selectAll)
    {
        Press(system, 1, 0, 0);
        Press(system, 0, 32 * w + 40, 32 * h + 72);
        Press(system, 2, 32 * w + 40, 32 * h + 72);
        system->Update();
    }

    std::vector<int> held; // of key codes held down, in the order pressed
    int updates = 0;
    int hurries = 0;
    for (int command = 0; command < maxCommands && in.More() && updates < maxUpdates; command++)
    {
        int waits = 1;
        switch (in.Next() % 8)
        {
        case 0: // a click on a tile: an order to the selection, or a new selection
        {
            int x = WindowX(in.Next(), w), y = WindowY(in.Next(), h);
            Press(system, 1, x, y);
            Press(system, 2, x, y);
            break;
        }
        case 1: // a selection box from one tile to another
        {
            int x0 = WindowX(in.Next(), w), y0 = WindowY(in.Next(), h);
            int x1 = WindowX(in.Next(), w), y1 = WindowY(in.Next(), h);
            Press(system, 1, x0, y0);
            Press(system, 0, x1, y1);
            Press(system, 2, x1, y1);
            break;
        }
        case 2:
        {
            int key = kKeys[in.Next() % (sizeof kKeys / sizeof kKeys[0])];
            system->KeyDown(key);
            held.push_back(key);
            break;
        }
        case 3:
            if (!held.empty())
            {
                system->KeyUp(held.back());
                held.pop_back();
            }
            break;
        case 4:
            waits = 1 + in.Next() % 32;
            break;
        case 5: // every entry door lets its intruder in at the next tick
            // Twice per input at most: a level of 40 entry doors let in on every command would
            // hold thousands of intruders, a crowd no level reaches in its 180 s, and each
            // input would take seconds.
            if (hurries++ < kMaxHurries)
            {
                for (GameObject* object : game->mObjects)
                {
                    if (EntryDoor* door = dynamic_cast<EntryDoor*>(object))
                        door->mSpawnTimer = 10;
                }
            }
            break;
        case 6: // to the title and straight back, which leaves the level as it is
            system->KeyDown(Platform::KeyEscape);
            system->KeyUp(Platform::KeyEscape);
            system->Update();
            system->KeyDown(Platform::KeyReturn);
            system->KeyUp(Platform::KeyReturn);
            break;
        default: // a click on any window pixel, a pixel off the press start included
        {
            int x = in.Next() * 4 - 64, y = in.Next() * 3 - 64;
            Press(system, 1, x, y);
            Press(system, 2, x + in.Next() % 3, y);
            break;
        }
        }
        for (int i = 0; i < waits && updates < maxUpdates; i++, updates++)
            system->Update();
    }
    for (int key : held)
        system->KeyUp(key);
    system->Update();
    EndOnEmptyLevel(system);
}

void EndOnEmptyLevel(System* system)
{
    GameState* game = static_cast<GameState*>(system->mGameState);
    if (system->mCurrentState != game)
    {
        system->ChangeState(game);
        system->Update();
    }
    LoadEmptyLevel(game);
}

void LoadEmptyLevel(GameState* game)
{
    // An input that ended with more allocations than frees would make the fuzzer run it a
    // second time and then search the whole heap for a leak, which took a third of the long
    // level fuzzer's time.
    game->LoadLevel(kRestLevel);
}
} // namespace fuzz
