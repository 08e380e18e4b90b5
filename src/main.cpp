// The program's entry point.
#include <cstdio>
#include <cstring>

#include "app/entry.h"
#include "game/levelcheck.h"

int main(int argc, char** argv)
{
    // The level checker runs on its own, before any window, sound or game starts.
    if (argc > 1 && strcmp(argv[1], "--check-level") == 0)
    {
        if (argc != 3)
        {
            fprintf(stderr, "usage: %s --check-level FILE\n", argv[0]);
            return 2;
        }
        return levelcheck_Main(argv[2]);
    }
    return vk_main(argc, argv);
}
