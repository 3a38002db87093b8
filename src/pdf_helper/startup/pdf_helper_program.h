#pragma once

#include "pdf_helper/system_call_filter.h"

// The engine's helper program: serves the program's PDF requests, one at a time, over the
// socket `socketDescriptor`, until the program goes or breaks the protocol. It opens no file of
// its own: documents arrive as descriptors. First it closes every descriptor it was not handed
// (all but the socket and the error output); then, before the first request, it starts the
// PDF module and, on Linux, locks itself down: confined to reading what the PDF modules read where the
// kernel can confine reading (startPdfModuleBeforeLockdown), else after `warmUpForStrictLockdown`
// has read all of it first (warmUpModulesBeforeLockdown, which only the helper program links).
// Without a warm-up where reading cannot be confined it ends at once with code 3.
//
// Runs in a process of its own: started as orvalis-pdf-helper, or forked from the program at
// the start of main. Returns the process's exit code.
int servePdfRequests(int socketDescriptor, void (*warmUpForStrictLockdown)() = nullptr);

// The helper's start-up after its descriptors are closed and its application object made, up to
// its first request: the PDF module started and the process locked down, as above. False, with a
// line on the error output, when it could not be locked down. `refusals` is for tests
// (installSystemCallFilter).
bool startLockedDownHelper(void (*warmUpForStrictLockdown)(), Refusals refusals = Refusals::Silent);
