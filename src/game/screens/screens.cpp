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
    return makers;
}
