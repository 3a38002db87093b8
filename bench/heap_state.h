#pragma once

#include <QtGlobal>

// The C library's heap in this process: what is allocated and what is free but still held
// (fragments between live blocks, or kept for reuse). Growth of the first is memory kept alive;
// growth of the second is the allocator's, which trimming may hand back.
struct HeapState {
    qint64 inUseKiB = -1;  // −1 where the C library does not tell
    qint64 freeKiB = -1;
};

HeapState heapState();

// Hands the heap's free memory back to the system where the allocator allows it.
void trimHeap();
