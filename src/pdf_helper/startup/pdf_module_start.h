#pragma once

// Only what the helper needs before a lockdown that leaves reading open beneath the paths the
// PDF modules read (pathsTheModulesRead): the local time zone read, and the PDF module started
// and kept started. The fonts are then listed, and the qpdf module loaded, when a document
// first needs them. Call once, before any QPdfDocument is made, on the thread that will render.
void startPdfModuleBeforeLockdown();
