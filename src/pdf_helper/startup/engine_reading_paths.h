#pragma once

#include <QStringList>

// What the engine reads by name while it serves, for a helper whose lockdown leaves reading
// open beneath some paths (lockDownProcess with paths): the folders the PDF module lists the
// system fonts from and opens them in, the qpdf module's file, and what the dynamic linker
// reads to load it: its cache and the folders the libraries loaded so far came from, where
// the module's own libraries are found.
QStringList pathsTheEngineReads();
