#include "platform/settings_kept_nowhere.h"

#include <QSettings>
#include <QString>

void keepSettingsNowhere()
{
    // Below a device file, no folder can be made, on any system with /dev/null.
    const QString nowhere = QStringLiteral("/dev/null/orvalis-viewer-keeps-no-settings");
    // Files, not the system's own store (macOS), so that the path applies everywhere.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
}
