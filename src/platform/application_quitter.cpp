/*
 * Forwards the exit request to Qt's application object and its event loop.
 */
#include "platform/application_quitter.h"

#include <QCoreApplication>

void SystemApplicationQuitter::quitApplication()
{
    QCoreApplication::quit();
}
