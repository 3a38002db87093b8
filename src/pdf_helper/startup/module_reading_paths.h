#pragma once

#include <QStringList>

// What the PDF modules read by name while the helper serves, for a helper whose lockdown leaves reading
// open beneath some paths (lockDownProcess with paths): the folders the PDF module lists the
// system fonts from and opens them in, with what the links in them lead to; the qpdf module's
// file; and what the dynamic linker reads to load it: its cache and the folders the libraries
// loaded so far came from, where the module's own libraries are found.
QStringList pathsTheModulesRead();

// The files and folders outside `folders` that links inside them lead to: a font folder may
// hold links to fonts kept elsewhere, which the PDF module lists and opens like the others.
QStringList pathsLinkedFrom(const QStringList& folders);
