#include "heap_state.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

HeapState heapState()
{
    HeapState state;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    // Blocks served by their own mapping count as in use; they hold no free memory.
    state.inUseKiB = qint64((info.uordblks + info.hblkhd) / 1024);
    state.freeKiB = qint64(info.fordblks / 1024);
#endif
    return state;
}

void trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
