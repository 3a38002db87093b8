/*
 * Runs the bridge installers one after another and turns an exception from one into a console
 * line, so the later ones still get their turn.
 */
#include "platform/platform_bridges.h"

#include <exception>

QString bridgeFailureLine(const QString& bridgeName, const QString& errorText)
{
    // Both values go in with one arg() call, so a "%2" inside the bridge's name is not filled in.
    return QStringLiteral("Failed to register platform bridge %1: %2. The app may not function as "
                          "expected until that plug-in is removed from the project's dependencies.")
        .arg(bridgeName, errorText);
}

int registerPlatformBridges(const QList<PlatformBridge>& bridges,
                            const std::function<void(const QString&)>& writeConsoleLine)
{
    int installed = 0;
    for (const PlatformBridge& bridge : bridges) {
        try {
            bridge.install();
            // Reached only when install() returned, so a bridge that threw is not counted.
            ++installed;
        } catch (const std::exception& error) {
            writeConsoleLine(bridgeFailureLine(bridge.name, QString::fromUtf8(error.what())));
        } catch (...) {
            writeConsoleLine(bridgeFailureLine(bridge.name, QStringLiteral("unknown error")));
        }
    }
    return installed;
}
