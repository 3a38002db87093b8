#pragma once

#include <QtGlobal>

// What warmUpModulesBeforeLockdown did, for the helper's log.
struct ModulesWarmUp {
    qint64 elapsedNs = 0;
    bool structureParserLoaded = false;
    // System font files the PDF module found, kept open for it (see below), and those found
    // past the number of descriptors the helper may keep.
    int keptFontFiles = 0;
    int fontFilesNotKept = 0;
};

// Does, before the helper locks itself down (lockDownProcess), everything the PDF modules do
// that reads files by name, so that documents render the same afterwards:
//  - loads the qpdf module and parses a small file with it;
//  - starts the PDF module and keeps it started for the rest of the run (it lists the system
//    fonts once when started, and again if it is ever stopped and started, which after the
//    lockdown would find none);
//  - draws a small page with non-embedded fonts, which makes the PDF module list the system
//    fonts, and runs the renderer's one-time measurement;
//  - reads the local time zone.
//
// The PDF module opens a system font file by name again each time a document needs it (a
// non-embedded font it substitutes). Every font file it found is kept open here, and those
// opens are then served from the kept descriptors, before and after the lockdown alike; any
// other name still goes to the system (and is refused after the lockdown). The descriptors
// are kept above the numbers select() can watch, at most a few thousand, with the
// process's descriptor limit raised as needed and as allowed.
//
// This file defines the C library's fopen and fopen64 for the process that links it, so only
// the helper program and the lockdown's test link it: never the program, whose own opens
// would all go through it.
//
// Call once, before any QPdfDocument is made, on the thread that will render.
ModulesWarmUp warmUpModulesBeforeLockdown();

// How many times a kept font file was opened for the PDF module.
int keptFontFileOpens();
