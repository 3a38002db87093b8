#include "platform/screen_scale_guess.h"

#include <QtGlobal>
#include <cmath>

namespace {
#ifdef Q_OS_MACOS
constexpr double usualPlatformRatio = 2.0;
#else
constexpr double usualPlatformRatio = 1.0;
#endif
}  // namespace

double guessedDevicePixelRatio()
{
    return guessedDevicePixelRatio(qgetenv("QT_SCALE_FACTOR"));
}

double guessedDevicePixelRatio(const QByteArray& scaleFactor)
{
    bool ok = false;
    const double factor = scaleFactor.trimmed().toDouble(&ok);
    // The toolkit ignores a factor that is not a positive number.
    const bool usable = ok && std::isfinite(factor) && factor > 0;
    return usualPlatformRatio * (usable ? factor : 1.0);
}
