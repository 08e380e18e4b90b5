// The program's entry point.
#include "app/entry.h"

int main(int argc, char** argv)
{
    return vk_main(argc, argv);
}
