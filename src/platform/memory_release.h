#pragma once

// Hands memory that the program has freed back to the system where the allocator keeps it
// otherwise. Freed blocks in the middle of the heap stay resident until then, which after
// letting go of a large parsed structure can be tens of megabytes. Costs a walk of the
// heap's free lists: call it after such a release, not on every free.
void releaseFreedMemory();
