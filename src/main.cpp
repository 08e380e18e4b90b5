// The program's entry point: reads the command line and starts what it asks for, handing the
// game's screens to the engine.
#include <cstdio>

#include "app/commandline.h"
#include "app/entry.h"
#include "game/screens/editorstate.h"
#include "game/screens/levelfiles.h"
#include "game/screens/screens.h"
#include "game/tools/levelcheck.h"
#include "game/tools/levelverdict.h"
#include "game/tools/replayrun.h"

#ifndef VK_VERSION
// Parses the command line once and runs a single action, whose result becomes the exit code. The
// order of the checks sets the precedence: a parse error comes first, then help, version, the
// level check, and record or replay; the normal start is what remains.
#define VK_VERSION "unknown"
#endif

int main(int argc, char** argv)
{
    CommandLine line = commandline_Parse(argc, argv);
    if (!line.ok)
    {
        fprintf(stderr, "vaultkeep: %s\n%s", line.error.c_str(), commandline_Usage().c_str());
        return 2;
    }
    if (line.help)
    {
        fputs(commandline_Usage().c_str(), stdout);
        return 0;
    }
    if (line.version)
    {
        printf("vaultkeep %s\n", VK_VERSION);
        return 0;
    }
    if (!line.checkLevel.empty())
        return levelcheck_Main(line.checkLevel.c_str());
    levelfiles_SetJudge(levelverdict_Judge);
    levelfiles_SetIdleSquad(levelverdict_StartIdleSquad);
    ScreenStart start;
    if (!line.level.empty())
    {
        // A level the checker refuses would stop the game or make no game at all: refuse it
        // here, with the checker's own words, before any window opens.
        bool refused = false;
        for (const LevelLine& problem : levelfiles_Judge(nullptr, line.level))
            if (problem.error)
            {
                fprintf(stderr, "%s\n", problem.text.c_str());
                refused = true;
            }
        if (refused)
            return 1;
        start.playFile = line.level;
    }
    if (!line.edit.empty())
    {
        std::string reason;
        ImageData* picture = editor_ReadLevel(line.edit, &reason);
        imageloader_destroy(picture);
        if (picture == nullptr)
        {
            fprintf(stderr, "vaultkeep: %s\n", reason.c_str());
            return 1;
        }
        start.editFile = line.edit;
    }
    levelfiles_SetStart(start);
    if (!line.record.empty() || !line.replay.empty())
        return replayrun_Main(line, screens_Makers());
    RunSetup setup;
    setup.screens = screens_Makers();
    return entry_Main(line, setup);
}
