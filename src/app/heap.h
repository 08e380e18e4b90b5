// Heap settings of the process, made once at start-up before anything is allocated in bulk.
#pragma once

// Keeps the C library from giving freed memory back to the kernel after every frame and
// faulting it in again the next: the trim threshold is raised to 64 MB, and blocks below 32 MB
// come from the heap instead of their own mappings. Called first by the program's entry and by
// the benchmarks; calling it again changes nothing.
void heap_Configure();
