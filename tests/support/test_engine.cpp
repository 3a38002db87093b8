/*
 * Hands out one PdfEngine built at the first call; if an application object exists by then, its
 * destruction shuts the engine down.
 */
#include "support/test_engine.h"

#include <QCoreApplication>

namespace {
PdfEngine* sharedEngine = nullptr;

void shutDownTestEngine()
{
    if (sharedEngine)
        sharedEngine->shutDown();
}
}  // namespace

PdfEngine& testEngine()
{
    static PdfEngine engine;
    if (!sharedEngine) {
        sharedEngine = &engine;
        if (QCoreApplication::instance())
            qAddPostRoutine(shutDownTestEngine);
    }
    return engine;
}
