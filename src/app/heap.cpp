// Heap settings: large trim and mmap thresholds, so that a frame's temporary buffers are reused
// rather than returned to the kernel and faulted in again.
#include "app/heap.h"

#include <malloc.h>

void heap_Configure()
{
    // Fixed values also switch off glibc's adaptive thresholds, which otherwise keep trimming
    // the top of the heap whenever the driver frees a few large blocks.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}
