// Holding an output stream back: its descriptor pointed at /dev/null, and restored after.
#include "game/tools/outputhold.h"

#include <fcntl.h>
#include <unistd.h>

OutputHold::OutputHold(FILE* stream) : mStream(stream), mFd(fileno(stream)), mSaved(-1)
{
    fflush(mStream);
    int null = open("/dev/null", O_WRONLY);
    if (null < 0)
        return;
    mSaved = dup(mFd);
    dup2(null, mFd);
    close(null);
}

OutputHold::~OutputHold()
{
    fflush(mStream);
    if (mSaved < 0)
        return;
    dup2(mSaved, mFd);
    close(mSaved);
}
