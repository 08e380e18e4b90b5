// The program's entry point: reads the command line and starts what it asks for, handing the
// game's screens to the engine.
#include <cstdio>

#include "app/commandline.h"
#include "app/entry.h"
#include "game/screens/screens.h"
#include "game/tools/levelcheck.h"
#include "game/tools/replayrun.h"

#ifndef VK_VERSION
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
    if (!line.record.empty() || !line.replay.empty())
        return replayrun_Main(line, screens_Makers());
    RunSetup setup;
    setup.screens = screens_Makers();
    return entry_Main(line, setup);
}
