// Builds the game's two screens for the System.
#include "app/screens.h"

#include "game/screens/gamestate.h"
#include "game/screens/introstate.h"

State* CreateLevelScreen(System* system)
{
    return new GameState(system);
}

State* CreateTitleScreen(System* system)
{
    return new IntroState(system);
}
