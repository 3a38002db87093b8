#pragma once

#include "engine/helper/pdf_structure_parser.h"

#include <QString>

// The second PDF parser's module, loaded on first use and kept for the rest of the run.
// Null when it is not installed beside the engine's helper or does not load: nothing is then
// known of what only it reads, and the loader's error is printed on standard error, once.
PdfStructureParserFactory structureParserFactory();

// Where that module is looked for; empty when the program's folder cannot be told.
QString structureParserModuleFile();
