#pragma once

#include "engine/client/pdf_engine.h"

// The engine the tests of one program share, as the application shares one. It shuts down
// while the application object still exists.
PdfEngine& testEngine();
