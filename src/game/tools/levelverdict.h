// The level checker's verdict in the form the screens show it: the one place the game's
// screens reach the checker, handed to them by the program's entry.
#pragma once

#include <string>
#include <vector>

#include "game/screens/levelfiles.h"

// Checks picture (not taken over) or, when it is null, the file at path, as --check-level
// does without the idle squad; prints nothing. A LevelJudge for levelfiles_SetJudge.
std::vector<LevelLine> levelverdict_Judge(const ImageData* picture, const std::string& path);

// The idle squad's runs as --check-level plays them (the checker's own runs, one after the
// other), in slices; the line at the end is the checker's. An IdleSquadMaker.
IdleSquadJob* levelverdict_StartIdleSquad(const ImageData* picture);
