// A planted fault for the link check's own test: code that stands for a core file calling up
// into the application layer. Linked with core alone, it must leave an undefined symbol.
#include "app/entry.h"

// Not called; its reference to the frame limiter is what the linker has to resolve.
bool linkcheck_UpwardCall()
{
    return frameratelimiter_Enabled();
}
