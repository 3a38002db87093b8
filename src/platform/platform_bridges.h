#pragma once

#include <QList>
#include <QString>
#include <functional>

// One outside facility to install at start-up. `install` may throw; a failure is
// reported on the console and start-up goes on without that facility.
struct PlatformBridge {
    QString name;
    std::function<void()> install;
};

// Installs each bridge in order, each guarded on its own. Returns how many succeeded.
int registerPlatformBridges(const QList<PlatformBridge>& bridges,
                            const std::function<void(const QString&)>& writeConsoleLine);

// The console line written for a bridge that could not be installed.
QString bridgeFailureLine(const QString& bridgeName, const QString& errorText);
