// The busy level shared by the benchmarks and the drawing tests: its rows and its population.
#include "busylevel.h"

#include "game/screens/gamestate.h"
#include "game/world/intruder.h"
#include "game/world/playable.h"

namespace vktest
{
namespace
{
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

void SetUpBusyLevel(GameState* game, int level, int units, int warmup)
{
    game->LoadLevel(level);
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
            Intruder* intruder = new Intruder(&game->mWorld, corner, kIntruderType);
            intruders.push_back(intruder);
            game->Spawn(intruder);
        }
        else
        {
            Playable* unit = new Playable(&game->mWorld, corner, k % kSquadTypes);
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

} // namespace vktest
