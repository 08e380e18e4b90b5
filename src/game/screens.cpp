// Builds the game's two screens for the System.
#include "screens.h"

#include "gamestate.h"
#include "introstate.h"

State* CreateLevelScreen(System* system)
{
    return new GameState(system);
}

State* CreateTitleScreen(System* system)
{
    return new IntroState(system);
}
