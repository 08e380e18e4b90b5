// The game's two screens as the System makes them.
#include "game/screens/screens.h"

#include "game/screens/gamestate.h"
#include "game/screens/introstate.h"

namespace
{
State* MakeLevelScreen(System* system)
{
    return new GameState(system);
}

State* MakeTitleScreen(System* system)
{
    return new IntroState(system);
}
} // namespace

ScreenMakers screens_Makers()
{
    ScreenMakers makers;
    makers.level = MakeLevelScreen;
    makers.title = MakeTitleScreen;
    // What GameState's and IntroState's constructors load, in their order: the level's tiles and
    // floor, the font page, the particles, and the buttons' face and backing.
    makers.firstImages = {"tiles.png",    "background.png", "stardos_stencil_bold_314.png",
                          "particle.png", "button.png",     "metaltile.png"};
    return makers;
}
