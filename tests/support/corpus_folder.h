#pragma once

#include <QString>

// The folder of real-world PDFs beside the project (ORVALIS_CORPUS_DIR names another), or empty
// when there is none: the tests that read it skip then.
QString corpusFolder();
