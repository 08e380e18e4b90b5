// The one place where the engine reaches into the game: System builds its two screens here.
#pragma once

class State;
class System;

// The level screen; built first, because its constructor loads textures and starts the music.
State* CreateLevelScreen(System* system);
// The title screen, the first state to become current.
State* CreateTitleScreen(System* system);
