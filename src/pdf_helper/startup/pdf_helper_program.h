#pragma once

// The engine's helper program: serves the program's PDF requests, one at a time, over the
// socket `socketDescriptor`, until the program goes or breaks the protocol. It opens no file of
// its own: documents arrive as descriptors. Before the first request it starts the engine and,
// on Linux, locks itself down: confined to reading what the engine reads where the kernel can
// confine reading (startEngineBeforeLockdown), else after reading all of it first
// (warmUpEngineBeforeLockdown).
//
// Runs in a process of its own: started as orvalis-pdf-helper, or forked from the program at
// the start of main. Returns the process's exit code.
int servePdfRequests(int socketDescriptor);
