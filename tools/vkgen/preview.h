// Pictures of the data as the game shows it, for looking at the art: each level drawn from the
// atlas the way the level screen draws it, and the atlas enlarged.
#pragma once

#include "image.h"
#include "levels.h"

namespace preview
{
// The 1280 x 768 window at the start of a level: background, tile map at (32, 64), doors,
// objects and the squad, plus one intruder with its marker at every entry door and the
// selection ring under the first unit, so that every picture shows at its size on screen.
Image Level(const levels::Level& level, const Image& atlas, const Image& background);
// The used part of the atlas, enlarged by an integer factor over a checker board.
Image AtlasSheet(const Image& atlas, int factor);
} // namespace preview
