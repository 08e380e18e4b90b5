// Holds one of the process's output streams back while a level is built and played for a
// look at it: what the level prints then (the picture of every load, the units' decisions) is
// neither the checker's output nor the game's.
#pragma once

#include <cstdio>

class OutputHold
{
public:
    // Flushes stream and sends what is written to it to /dev/null until the destructor.
    explicit OutputHold(FILE* stream);
    // Flushes what was held back (to nowhere) and gives the stream its own file again.
    ~OutputHold();
    OutputHold(const OutputHold&) = delete;
    OutputHold& operator=(const OutputHold&) = delete;

private:
    FILE* mStream; // not owned
    int mFd;
    int mSaved; // a copy of the stream's own descriptor, -1 when none was made
};
