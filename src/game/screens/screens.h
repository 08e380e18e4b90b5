// The game's two screens as the System makes them: the program's entry hands these over.
#pragma once

#include "app/system.h"

// The level screen (GameState) and the title screen (IntroState), for System::mScreenMakers
// or RunSetup::screens.
ScreenMakers screens_Makers();
