// The tile and sprite atlas "tiles.png": floors, wall pieces, door frames and object pictures.
#pragma once

#include "image.h"

namespace atlas
{
// Size of the atlas and of one cell, in pixels.
constexpr int kSize = 512;
constexpr int kCell = 32;

// Pixel rectangle of a region the game reads, as half-open [x0, x1) x [y0, y1).
struct Region
{
    int x0, y0, x1, y1;
};

// Cell index of the wall piece whose connected sides are given, as the game chooses it.
int WallCell(bool left, bool right, bool up, bool down);
// Top-left pixel of a cell index (16 cells a row).
inline int CellX(int cell)
{
    return (cell % 16) * kCell;
}
inline int CellY(int cell)
{
    return (cell / 16) * kCell;
}

constexpr int kFloorCell = 4;
constexpr int kSecondFloorCell = 6;
// Door cell for an opening step 0 (closed) to 7 (open).
inline int DoorCell(int step)
{
    return 16 * (1 + step) + 2;
}

constexpr Region kMedkit = {128, 32, 160, 64};
constexpr Region kSecret = {353, 33, 415, 95};
constexpr Region kCameraMount = {104, 33, 112, 39};
constexpr Region kCameraHead = {113, 33, 116, 40};
constexpr Region kBullet = {107, 44, 109, 49};
constexpr Region kIntruderMarker = {225, 33, 287, 95};
constexpr Region kSelectedMarker = {289, 33, 351, 95};
// The 22 x 22 picture of a unit type (0, 1 or 2), facing the top of the atlas.
inline Region UnitSprite(int type)
{
    return Region{100 + 32 * type, 68, 122 + 32 * type, 90};
}

// Paints the whole atlas.
Image Build();

// One wall piece by itself, for the level previews: 32 x 32.
Image WallPiece(bool left, bool right, bool up, bool down);
} // namespace atlas
