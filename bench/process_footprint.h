#pragma once

#include <QtGlobal>
#include <sys/types.h>

// What one process holds, from /proc: its memory, its open descriptors and the shared-memory
// blocks it maps (page images travel between the program and the engine's helper in them).
struct ProcessFootprint {
    qint64 pssKiB = -1;        // proportional set size: shared pages divided among the processes mapping them
    qint64 rssKiB = -1;        // resident set size: every page it has in memory
    qint64 anonymousKiB = -1;  // resident pages backed by no file: its heaps, stacks and its own mappings
    int openFiles = -1;
    int sharedBlocks = -1;  // mappings of memfd blocks

    bool isRead() const { return pssKiB >= 0; }
};

// All −1 when the process cannot be read (it has ended, or it is not ours).
ProcessFootprint processFootprint(pid_t pid);
