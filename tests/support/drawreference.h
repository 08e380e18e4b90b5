// Test helper: the level screen drawn the straightforward way, layer by layer and one draw call
// per shape, as the reference picture for the faster drawing of the game.
#pragma once

class GameState;

namespace vktest
{
// Draws the level screen of `game` as GameState::Draw would without any of its savings: the
// background over the whole window with its own filter, every tile of the map blended, then
// every marker and object with one draw call per shape, the particles, then what the game draws over the
// level (GameState::DrawOverlay). The window is not cleared.
void ReferenceDraw(GameState* game);
} // namespace vktest
